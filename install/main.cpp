// Placeholder until the start-up lands.
#include <cstdio>
int main() {
  std::puts("install: the script engine is not built yet");
  return 0;
}
