// The kit tool run in process, its output and errors kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/kit/commands.h"

struct KitRun {
  int code;
  std::string out, err;
};

inline KitRun kit(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = kit_main(args, out, err);
  return {code, out.str(), err.str()};
}
