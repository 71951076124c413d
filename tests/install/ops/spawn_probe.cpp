// A program for SPAWN to run: appends to RAN.TXT in its working directory
// the name of its own file and its argument list.
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 2;
  std::string line = self;
  line = line.substr(line.rfind('/') + 1);
  for (int i = 0; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
  FILE* out = std::fopen("RAN.TXT", "a");
  if (!out) return 3;
  std::fprintf(out, "%s\n", line.c_str());
  std::fclose(out);
  return 7;
}
