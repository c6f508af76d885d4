// Entry point of trelvo-oik, the OIK emulator's tool (see oik/oik_tool.h).
#include <iostream>
#include <string>
#include <vector>

#include "core/platform/paths.h"
#include "oik/oik_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trelvo::RunOikTool(trelvo::CurrentExecutablePath(), args, std::cout, std::cerr);
}
