/*
 * Deletes an imported file with unlink and journals the result; only a successful deletion also
 * reaches the import pane.
 */
#include "import/imported_file_deletion.h"

#include <unistd.h>

#include <cerrno>

#include "core/event_journal.h"
#include "core/platform/file_io.h"
#include "core/text_forms.h"

namespace trelvo {

void DeleteImportedFile(EventJournal& journal, const std::string& path) {
  // Without a '/', rfind gives npos, npos + 1 wraps to 0, and the whole path is taken as the name.
  const std::string file_name = path.substr(path.rfind('/') + 1);
  if (::unlink(path.c_str()) != 0) {
    journal.WriteJournal("  Файл " + Quoted(file_name) + " не удален: " + SystemErrorText(errno));
    return;
  }
  journal.AddPaneLine(JournalPane::kMemIn, "Файл " + Quoted(path) + " удален");
  journal.WriteJournal("  Файл " + Quoted(file_name) + " удален");
}

}  // namespace trelvo
