#pragma once

#include <string>

namespace trelvo {

// The import directory named by an external settings file: the directory part
// of its first "path_extended_pbr_xml=" value (quotes removed, name matched
// without regard to case), with a trailing "/". One missing level is created.
// An empty ini path gives an empty import path. Throws StoppingError with the
// message the gateway start shows.
std::string ReadImportPathFromIni(const std::string& ini_path);

}  // namespace trelvo
