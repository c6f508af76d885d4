/*
 * Tests the order in which CheckSendSettings refuses settings, one table case at a time. Each case
 * runs on a fresh workstation fixture with the OIK fixture's options, valid dates on both days,
 * the chosen page and one change. The function returns true exactly when it refuses. It then shows
 * exactly one message, and moves focus to one target, or to none for address errors. The cases
 * show the order of the checks: server name, then a stop on the gateway page, then the page's
 * date, then the time shift, then the addresses of rows 1…8.
 */
#include "oik/check_send_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "oik_fixture.h"

namespace trelvo {
namespace {

using testing::OikTest;

class CheckSendSettingsTest : public OikTest {
 protected:
  CheckSendSettingsTest() {
    // Fills all nine rows with three-number addresses "1:2:1"…"1:2:9", so every address check
    // passes until a case breaks one.
    for (int n = 1; n <= 9; ++n) ws().options.series[n - 1].address = "1:2:" + std::to_string(n);
  }
};

TEST_F(CheckSendSettingsTest, RefusesAtTheFirstRuleThatFails) {
  struct Case {
    const char* what;
    Page page;
    std::function<void(Workstation&)> change;
    // A null message also means no focus and a false result.
    const char* message;  // nullptr: accepted
    std::optional<FocusTarget> focus;
  };
  const Case cases[] = {
      {"complete settings", Page::kPbr, [](Workstation&) {}, nullptr, {}},
      {"no server name, whatever else is wrong", Page::kPbr,
       [](Workstation& ws) {
         // Two faults at once, but only the server-name message is expected: the first failing
         // rule ends the check.
         ws.options.server_name.clear();
         ws.Day(ScheduleKind::kPbr).SetDateText("");
       },
       "Не задано имя сервера ОИК!", FocusTarget::kServerName},
      {"no server name on the gateway page", Page::kGateway,
       [](Workstation& ws) { ws.options.server_name.clear(); }, "Не задано имя сервера ОИК!",
       FocusTarget::kServerName},
      {"the gateway page checks nothing more",
       Page::kGateway,
       [](Workstation& ws) {
         // Three faults that would each be refused on the PBR page, yet the gateway page accepts
         // after the server name.
         ws.Day(ScheduleKind::kPbr).SetDateText("");
         ws.options.time_shift_index = -1;
         ws.options.series[2].address.clear();
       },
       nullptr,
       {}},
      {"a PBR date that is not three numbers", Page::kPbr,
       [](Workstation& ws) { ws.Day(ScheduleKind::kPbr).SetDateText("15/03/2007"); },
       "Неверный формат даты!", FocusTarget::kPbrDate},
      {"the PPBR page checks the PPBR date", Page::kPpbr,
       [](Workstation& ws) {
         // The PBR date is emptied too, but only the PPBR date is blamed, so the PPBR page never
         // looks at the PBR date.
         ws.Day(ScheduleKind::kPbr).SetDateText("");
         ws.Day(ScheduleKind::kPpbr).SetDateText("15.03");
       },
       "Неверный формат даты!", FocusTarget::kPpbrDate},
      {"any other page checks the PPBR date too", Page::kOptions,
       [](Workstation& ws) { ws.Day(ScheduleKind::kPpbr).SetDateText("x"); },
       "Неверный формат даты!", FocusTarget::kPpbrDate},
      {"blanks before a number and text after the date pass",
       Page::kPbr,
       [](Workstation& ws) { ws.Day(ScheduleKind::kPbr).SetDateText(" 15. 3.2007 г."); },
       nullptr,
       {}},
      {"no time shift chosen", Page::kPbr,
       [](Workstation& ws) { ws.options.time_shift_index = -1; }, "Не указана временная поправка!",
       FocusTarget::kTimeShift},
      {"an empty address among rows 1…8",
       Page::kPbr,
       [](Workstation& ws) { ws.options.series[6].address.clear(); },
       "Неверный формат адреса: ",
       {}},
      {"an address of two numbers",
       Page::kPbr,
       [](Workstation& ws) { ws.options.series[0].address = "1:2"; },
       "Неверный формат адреса: 1:2",
       {}},
      {"the first bad address is named",
       Page::kPbr,
       [](Workstation& ws) {
         // Row index 1 comes before index 3, so "a:b:c" is named and "4.4.4" never reached.
         ws.options.series[3].address = "4.4.4";
         ws.options.series[1].address = "a:b:c";
       },
       "Неверный формат адреса: a:b:c",
       {}},
      {"text after the third number passes",
       Page::kPbr,
       [](Workstation& ws) { ws.options.series[0].address = "1:2:3x"; },
       nullptr,
       {}},
      {"the UDG address is not checked",
       Page::kPbr,
       [](Workstation& ws) { ws.options.series[8].address.clear(); },
       nullptr,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture per case keeps the messages and focus lists empty at the start of each case.
    testing::WorkstationFixture f;
    Workstation& w = *f.ws;
    // Copies the options the constructor filled with addresses into the fresh workstation.
    w.options = ws().options;
    // Both dates are valid, so only the case's change can make a rule fail.
    w.Day(ScheduleKind::kPbr).SetDateText("15.03.2007");
    w.Day(ScheduleKind::kPpbr).SetDateText("15.03.2007");
    w.active_page = c.page;
    c.change(w);

    EXPECT_EQ(CheckSendSettings(w), c.message != nullptr);
    EXPECT_EQ(f.op.messages,
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(f.op.focused,
              c.focus ? std::vector<FocusTarget>{*c.focus} : std::vector<FocusTarget>{});
  }
}

}  // namespace
}  // namespace trelvo
