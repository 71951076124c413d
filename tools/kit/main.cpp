#include <iostream>

#include "tools/kit/commands.h"

int main(int argc, char** argv) {
  return kit_main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
