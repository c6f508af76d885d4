#pragma once

#include "core/platform/paths.h"

namespace trelvo {

// `trelvo --gateway`: starts the gateway of the installation as the "Старт"
// button would, with the gateway page as the page shown, and runs it until
// SIGINT or SIGTERM; then writes the latest PBR time and the gateway state as a
// shutdown does and stops it. Returns the process exit code: non-zero when the
// start was refused.
int RunHeadlessGateway(const InstallationPaths& paths);

}  // namespace trelvo
