/*
 * Checks the text helpers: Windows-1251 conversion, case-insensitive name comparison, the fixed
 * Russian date, time and number forms with their parsers, date arithmetic, error box punctuation
 * and the stored password form. Parse failures throw ConversionError, and its message quotes the
 * failing text.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/settings/password_scrambling.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

TEST(Codepage, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  // Every one of the 256 bytes converts to UTF-8 and back unchanged.
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
  EXPECT_EQ(Cp1251ToUtf8("\xCF\xC1\xD0 \xB8"), "ПБР ё");
  // A character outside the code page becomes ?.
  EXPECT_EQ(Utf8ToCp1251("日"), "?");
}

TEST(Codepage, NamesCompareWithoutCaseCyrillicIncluded) {
  EXPECT_TRUE(EqualsIgnoreCase("TableAddr", "TABLEADDR"));
  EXPECT_TRUE(EqualsIgnoreCase("Объект Ёлка", "оБЪЕКТ ёЛКА"));
  // Two different Cyrillic letters never match, and a key never matches a longer key that starts
  // with it.
  EXPECT_FALSE(EqualsIgnoreCase("Объект", "Обьект"));
  EXPECT_FALSE(EqualsIgnoreCase("key", "key2"));
}

TEST(TextForms, FormatsTheFixedRussianForms) {
  const DateTime t{2007, 3, 5, 9, 5, 7};
  EXPECT_EQ(FormatDate(t), "05.03.2007");
  // Hours have no leading zero, while minutes and seconds do. The log stamp pads the hour, leaves
  // out the year and ends with a space.
  EXPECT_EQ(FormatTime(t), "9:05:07");
  EXPECT_EQ(FormatDateTime(t), "05.03.2007 9:05:07");
  EXPECT_EQ(FormatDateTime(t.DateOnly()), "05.03.2007");
  EXPECT_EQ(FormatLogStamp(t), "[05.03 09:05] ");
  // FormatDateTime leaves out a midnight time, so the zero DateTime shows only its date and parses
  // back to the same value.
  EXPECT_EQ(FormatDateTime(kZeroDateTime), "30.12.1899");
  EXPECT_EQ(ParseDateTime(FormatDateTime(kZeroDateTime)), kZeroDateTime);
}

TEST(TextForms, ParsesAndNamesTheFailingText) {
  // Single-digit days and months parse, and ParseTime accepts hours and minutes without seconds.
  EXPECT_EQ(ParseDate("5.3.2007"), (DateTime{2007, 3, 5}));
  EXPECT_EQ(ParseDateTime("15.03.2007 23:59:58"), (DateTime{2007, 3, 15, 23, 59, 58}));
  EXPECT_EQ(ParseTime("7:30").minute, 30);
  // Impossible dates, a missing year, trailing text, empty text and a three-digit year all fail.
  for (const char* bad : {"31.02.2007", "15.13.2007", "15.03", "15.03.2007x", "", "1.1.207"}) {
    try {
      ParseDate(bad);
      ADD_FAILURE() << bad;
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos);
    }
  }
  EXPECT_THROW(ParseDateTime("15.03.2007 25:00"), ConversionError);
  EXPECT_THROW(ParseTime("12"), ConversionError);
}

TEST(TextForms, NumbersFollowTheProgramsSeparator) {
  EXPECT_EQ(ParseInteger(" -12 "), -12);
  // Surrounding spaces are trimmed, and a 0x prefix reads as hex.
  EXPECT_EQ(ParseInteger("0x1F"), 31);
  // Two signs, a sign after 0x or $, a decimal point, empty text and a lone minus all fail.
  for (const char* bad : {"1.5", "--5", "+-5", "0x-5", "$-1", "", "-"})
    EXPECT_THROW(ParseInteger(bad), ConversionError) << bad;
  EXPECT_DOUBLE_EQ(ParseDecimal("12,5", ','), 12.5);
  // ParseDecimal accepts only the separator it is given.
  EXPECT_THROW(ParseDecimal("12.5", ','), ConversionError);
  EXPECT_DOUBLE_EQ(ParseDecimal("12.5", '.'), 12.5);
  EXPECT_EQ(FormatDecimal(12.5, ','), "12,5");
  // Formatting drops the binary rounding tail, so 0.1 + 0.2 prints as 0.3.
  EXPECT_EQ(FormatDecimal(0.1 + 0.2, '.'), "0.3");
  // -1 counts as true, and a Russian word is rejected.
  EXPECT_TRUE(ParseTextBoolean("-1"));
  EXPECT_FALSE(ParseTextBoolean("false"));
  EXPECT_THROW(ParseTextBoolean("да"), ConversionError);
}

TEST(TextForms, DateArithmeticCrossesMonthsAndLeapDays) {
  // AddDays keeps the time of day and steps from February 28 to the leap day.
  EXPECT_EQ(DateTime(2008, 2, 28, 23, 0, 0).AddDays(1), (DateTime{2008, 2, 29, 23, 0, 0}));
  EXPECT_EQ((DateTime{2007, 3, 15}).DaysUntil({2007, 3, 22}), 7);
  // Seconds count from 1970 and are negative before it, and the round trip holds on both sides.
  EXPECT_EQ(DateTime::FromSeconds((DateTime{1969, 12, 31, 23, 59, 59}).ToSeconds()),
            (DateTime{1969, 12, 31, 23, 59, 59}));
  EXPECT_EQ((DateTime{1970, 1, 2}).ToSeconds(), 86400);
}

TEST(ErrorBox, AppendsAPeriodOnlyAfterCharactersBeyondIt) {
  // A period is added unless the text already ends in a period, !, ) or a space, so a text ending
  // in a digit gets one.
  EXPECT_EQ(ErrorBoxText("Нет файла"), "Нет файла.");
  EXPECT_EQ(ErrorBoxText("Готово."), "Готово.");
  EXPECT_EQ(ErrorBoxText("Стоп!"), "Стоп!");
  EXPECT_EQ(ErrorBoxText("(код 5)"), "(код 5)");
  EXPECT_EQ(ErrorBoxText("пробел "), "пробел ");
  EXPECT_EQ(ErrorBoxText("код 5"), "код 5.");
}

TEST(PasswordScrambling, MatchesTheStoredFormAndRoundTrips) {
  EXPECT_EQ(ScramblePassword("abc"), "611 511 411");
  EXPECT_EQ(UnscramblePassword("611 511 411"), "abc");
  EXPECT_EQ(ScramblePassword(""), "");
  EXPECT_EQ(UnscramblePassword(""), "");
  // Cyrillic bytes are above 238, so they are stored as three-digit numbers up to 272.
  EXPECT_EQ(ScramblePassword("я"), "272");
  const std::string cyrillic = "Пароль-Ёж №1";
  EXPECT_EQ(UnscramblePassword(ScramblePassword(cyrillic)), cyrillic);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  // Every code page character survives the scrambled form and back.
  EXPECT_EQ(UnscramblePassword(ScramblePassword(utf8)), utf8);
  // Text that is not digits and spaces cannot be unscrambled.
  EXPECT_THROW(UnscramblePassword("1x1"), ConversionError);
}

}  // namespace
}  // namespace trelvo
