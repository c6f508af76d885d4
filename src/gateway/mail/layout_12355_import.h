#pragma once

#include <string>

#include "import/import_outcome.h"

namespace trelvo {

class OikClient;
class Workstation;

// Imports one layout 12355 text into the PPBR days: accepted only for today or
// tomorrow; every object of the TIT address table that the text names gets its
// day saved, reported, sent over the gateway connection and, when the points
// cross midnight, exported as "ppbr-" + its number. True when the prefix was
// found and the date accepted. Switches the program's decimal separator to ".".
// A failure inside (a day file that cannot be written) is thrown after the
// day shown has been brought back to its file.
bool ImportLayout12355(Workstation& ws, OikClient* client, const std::string& text);
// The same import, telling also whether every day reached the OIK whole.
ImportOutcome ImportLayout12355Letter(Workstation& ws, OikClient* client, const std::string& text);

}  // namespace trelvo
