#pragma once

namespace trelvo {

// How the import of one file or letter ended, as the gateway's status shows it.
enum class ImportOutcome {
  // Everything it held was taken and sent.
  kLoaded,
  // Taken, but some values did not reach the OIK or could not be read.
  kLoadedWithErrors,
  // Refused or failed: nothing, or not all of it, was taken.
  kNotLoaded,
};

}  // namespace trelvo
