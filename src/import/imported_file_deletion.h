#pragma once

#include <string>

namespace trelvo {

class EventJournal;

// Deletes a file that has been imported in full: the import pane gets
// "Файл "<path>" удален" and the log the line with the file's name; a file
// that cannot be deleted gets a log line with the reason.
void DeleteImportedFile(EventJournal& journal, const std::string& path);

}  // namespace trelvo
