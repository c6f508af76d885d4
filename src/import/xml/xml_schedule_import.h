#pragma once

#include <string>

#include "import/import_outcome.h"

namespace trelvo {

class OikClient;
class Workstation;

// Imports one PBR or PPBR XML schedule file into the day store. Every object of
// the TIT address table found in the file is written into the target kind's
// days, which are saved as they are completed. An automatic import (a file
// from the watched directory) also sends each day over the gateway connection
// through the client, writes the export copies of completed days and, when
// deleting imported files is on, deletes the file once the whole file has been
// imported. A refused schedule or a failure stops the import with a journal
// line and leaves the file where it is. Loaded with errors: a day was not sent,
// or not sent whole.
ImportOutcome ImportXmlFile(Workstation& ws, OikClient* client, const std::string& path,
                            bool automatic);

// "Открыть…" on the gateway page: the operator picks an XML file, which is
// imported without sending, exporting or deleting anything.
void BitBtn7Click(Workstation& ws);

}  // namespace trelvo
