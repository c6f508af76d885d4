// The pure rules behind the main window: typed keys, page enabling, column widths.
#include <gtest/gtest.h>

#include <optional>

#include "core/window_rules/column_fitting.h"
#include "core/window_rules/key_rules.h"
#include "core/window_rules/page_rules.h"

namespace trelvo {
namespace {

struct ScheduleKeyCase {
  int column, row;
  char32_t key;
  const char* cell_text;
  char separator;
  std::optional<char32_t> expected;
};

TEST(KeyRulesTest, ScheduleCellsTakeDigitsAndOneSeparator) {
  const ScheduleKeyCase cases[] = {
      {1, 1, U'7', "", ',', U'7'},
      {4, 48, U'0', "12", ',', U'0'},
      {1, 1, U',', "12", ',', U','},
      {1, 1, U'.', "12", ',', U','},            // "." becomes the program's separator
      {1, 1, U'.', "", ',', U','},              // into an empty cell as well
      {1, 1, U',', "12", '.', U'.'},            // after the mail import switched it to "."
      {1, 1, U'.', "12,5", ',', std::nullopt},  // one separator per cell
      {1, 1, U',', "12,5", ',', std::nullopt},
      {1, 1, U'.', "1.5", '.', std::nullopt},
      {1, 1, U'-', "", ',', std::nullopt},  // no negative values by typing
      {1, 1, U'a', "", ',', std::nullopt},
      {1, 1, U'б', "", ',', std::nullopt},
      {1, 1, U' ', "", ',', std::nullopt},
      {1, 1, kBackspaceKey, "12,5", ',', kBackspaceKey},
      {1, 1, kEnterKey, "12,5", ',', kEnterKey},
      {1, 1, kEscapeKey, "", ',', kEscapeKey},
      {0, 5, U'1', "", ',', std::nullopt},  // time labels
      {2, 0, U'1', "", ',', std::nullopt},  // series names
      {0, 0, kBackspaceKey, "15.03.2007", ',', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterScheduleKey(c.column, c.row, c.key, c.cell_text, c.separator), c.expected)
        << "cell (" << c.column << "," << c.row << ") key " << static_cast<uint32_t>(c.key)
        << " text \"" << c.cell_text << "\"";
  }
}

TEST(KeyRulesTest, TypingTheEdgeCaseSequenceYieldsOneSeparator) {
  std::string text;
  for (char32_t key : {U'1', U'2', U',', U'5', U'.'}) {
    if (auto passed = FilterScheduleKey(1, 3, key, text, ',')) text += static_cast<char>(*passed);
  }
  EXPECT_EQ(text, "12,5");
}

TEST(KeyRulesTest, AddressesTakeDigitsAndColonsOnly) {
  for (char32_t key : {U'0', U'9', U':', kBackspaceKey, kEnterKey, kEscapeKey})
    EXPECT_EQ(FilterAddressKey(key), key);
  for (char32_t key : {U'.', U',', U'a', U'Ж', U'-', U' '})
    EXPECT_EQ(FilterAddressKey(key), std::nullopt) << static_cast<uint32_t>(key);
  // Names in the series table take anything; only the address column is filtered.
  EXPECT_EQ(FilterSeriesTableKey(1, U'Ж'), U'Ж');
  EXPECT_EQ(FilterSeriesTableKey(2, U'Ж'), std::nullopt);
  EXPECT_EQ(FilterSeriesTableKey(2, U':'), U':');
}

TEST(PageRulesTest, SendWorksOnSchedulePagesAndGatewayLocksEditing) {
  struct Case {
    Page page;
    bool gateway_running;
    bool send, editing;
  } cases[] = {
      {Page::kPbr, false, true, true},      {Page::kPpbr, false, true, true},
      {Page::kUdg, false, false, true},     {Page::kOptions, false, false, true},
      {Page::kGateway, false, false, true}, {Page::kPbr, true, false, false},
      {Page::kGateway, true, false, false},
  };
  for (const auto& c : cases) {
    const PageRules rules = ComputePageRules(c.page, c.gateway_running);
    EXPECT_EQ(rules.send_enabled, c.send) << PageName(c.page) << " " << c.gateway_running;
    EXPECT_EQ(rules.editing_pages_enabled, c.editing) << PageName(c.page);
  }
}

TEST(ColumnFittingTest, ScheduleGridKeepsTimeColumnAndWidensOnlyWideColumns) {
  // An empty schedule grid: 61 for the labels, 60 + line + 8 for every other column.
  EXPECT_EQ(FittedColumnWidths({30, 0, 0, 0, 0}, true, 1), (std::vector<int>{61, 69, 69, 69, 69}));
  // A value wider than 60 pixels widens only its own column.
  EXPECT_EQ(FittedColumnWidths({30, 0, 95, 12, 60}, true, 1),
            (std::vector<int>{61, 69, 104, 69, 69}));
  // The history grid fits its first column too.
  EXPECT_EQ(FittedColumnWidths({100, 10}, false, 2), (std::vector<int>{110, 70}));
}

}  // namespace
}  // namespace trelvo
