#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_forms.h"

namespace trelvo {

class Operator;

// One UDG command as the history file keeps it, each field followed by ";":
// creation time "dd.mm.yyyy hh:nn", kind number, begin and end "date time",
// the value text, the operator's name. Nothing is escaped, which is why no
// field may hold ";".
struct CommandFields {
  std::string created;
  std::string kind;
  std::string begin;
  std::string end;
  std::string value;
  std::string name;
};

// One row of the history grid GridCmd: the six fields, the kind shown by name.
using CommandHistoryRow = std::array<std::string, 6>;

struct CommandHistory {
  std::vector<CommandHistoryRow> rows;  // in file order, latest begin first
  bool complete = true;                 // false when the load stopped on an error
};

// The line of a command in the file's text (without its line end).
std::string CommandLine(const CommandFields& command);

// The sort order of the file: true when line a belongs before line b, that is
// when a's begin is later. Throws ConversionError when a begin is no date-time.
bool CompareCommandsByBegin(std::string_view a, std::string_view b);

// The commands of a history file's bytes (Windows-1251) as the grid shows
// them; a kind that is not a number stops the reading there (complete false).
CommandHistory ParseCommandHistory(std::string_view file_bytes);

// LoadCommandHistory: the file's commands as the grid shows them. A missing
// file is an empty history; an unreadable file, or a kind that is not a number,
// stops the load there: the rows read so far stay and complete is false. A
// number that is no kind leaves the kind cell empty.
CommandHistory LoadCommandHistory(const std::string& path);

// SaveCommand: adds the command to the file, keeps the lines ordered by begin
// (latest first; commands with the same begin keep the order they were saved
// in) and replaces the file as a whole, so a failure leaves the previous file
// untouched. A failure shows "Не удается сохранить команду!(" + path + ")".
// True when the command was saved.
bool SaveCommand(Operator& op, const std::string& path, const CommandFields& command);

// The latest begin of the rows (the "Начало" column), nothing for no rows.
// Throws ConversionError when a begin is no date-time.
std::optional<DateTime> LatestBegin(const std::vector<CommandHistoryRow>& rows);

}  // namespace trelvo
