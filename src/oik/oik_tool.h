#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trelvo {

// trelvo-oik, the emulator's own tool: shows what the OIK store of an
// installation holds and seeds values for a test.
//   dump ADDR DATE                      every minute of the day with a value
//   set ADDR "dd.mm.yyyy hh:mm" VALUE   a stored value
//   hourly ADDR DATE                    the hourly records of the day
//   seed ADDR DATE V0 V1 …              values at 0:00, 1:00 … ("-" none) and the
//                                       minutes between them, linearly
// Options: --ini PATH (the installation; default trelvo.ini beside the
// program), --help, --version. Returns the exit code: 0 done, 1 failed,
// 2 the command line is wrong.
int RunOikTool(const std::string& executable, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err);

}  // namespace trelvo
