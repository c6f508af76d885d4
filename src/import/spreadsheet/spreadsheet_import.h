#pragma once

#include <string>

#include "import/import_outcome.h"

namespace trelvo {

class OikClient;
class Workstation;

// "A" … "Z" in either case -> 1 … 26; any other character -> 0.
int ColumnLetterNumber(char letter);

// Imports one ".xls", ".xlsx" or ".csv" schedule file from the watched
// directory: every series the [Excel] section names (a label cell, the TIT
// address and the time step) is read from the first sheet and each value put
// straight into the OIK over the gateway connection. The file's date comes
// from its name (DDMMYY before the extension) or, for ".csv", from the cell
// of the "Date" key. A file that cannot be read, a date, address or step that
// cannot be used end the import with one line naming the file and the reason;
// the file is deleted only when everything was sent and deleting is on. Loaded
// with errors: a value could not be read or put.
ImportOutcome ImportSpreadsheetFile(Workstation& ws, OikClient& client, const std::string& path,
                                    const std::string& extension);

}  // namespace trelvo
