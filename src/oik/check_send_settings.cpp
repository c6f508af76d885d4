/*
 * Checks the settings a send into the OIK needs and stops at the first rule that fails. The
 * operator is shown that rule's message and, where one applies, focus moves to the control at
 * fault; true means refused. The date and the eight series addresses are checked by counting how
 * many of three separated integers would convert.
 */
#include "oik/check_send_settings.h"

#include <cctype>
#include <string>
#include <string_view>

#include "core/workstation.h"

namespace trelvo {
namespace {

// How many integers sscanf with "%d<sep>%d<sep>%d" converts: each number may
// follow blanks and a sign, the separators must stand right after a number,
// and text after the third number is ignored.
int ScannedIntegers(std::string_view text, char separator) {
  size_t pos = 0;
  int converted = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // A separator is needed only between numbers: "1:2:3" converts 3, while "1:2:x" finds no
      // digit on the third pass and stays at 2.
      if (pos >= text.size() || text[pos] != separator) break;
      ++pos;
    }
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    // One sign may come before the digits, but a sign with no digit after it ends the count.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) break;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    ++converted;
  }
  return converted;
}

bool Refuse(Workstation& ws, const std::string& message, std::optional<FocusTarget> focus) {
  ws.op().ShowMessage(message);
  if (focus) ws.op().FocusControl(*focus);
  return true;
}

}  // namespace

bool CheckSendSettings(Workstation& ws) {
  if (ws.options.server_name.empty())
    return Refuse(ws, "Не задано имя сервера ОИК!", FocusTarget::kServerName);
  // On the gateway page only the server name is checked; false lets the send go on.
  if (ws.active_page == Page::kGateway) return false;

  const ScheduleKind kind = ws.active_page == Page::kPbr ? ScheduleKind::kPbr : ScheduleKind::kPpbr;
  if (ScannedIntegers(ws.Day(kind).DateText(), '.') != 3)
    return Refuse(ws, "Неверный формат даты!",
                  kind == ScheduleKind::kPbr ? FocusTarget::kPbrDate : FocusTarget::kPpbrDate);
  if (ws.options.time_shift_index < 0 || ws.options.time_shift_index > 8)
    return Refuse(ws, "Не указана временная поправка!", FocusTarget::kTimeShift);
  // Rows 1 to 8 of the series table sit at indexes 0 to 7; an empty address is refused with
  // nothing after the colon in the message.
  for (int row = 1; row <= 8; ++row) {
    const std::string& address = ws.options.series[row - 1].address;
    if (address.empty() || ScannedIntegers(address, ':') != 3)
      return Refuse(ws, "Неверный формат адреса: " + address, std::nullopt);
  }
  return false;
}

}  // namespace trelvo
