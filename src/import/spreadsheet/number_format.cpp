// Number format codes as workbooks store them ("0.00", "#,##0", "dd\.mm\.yyyy",
// "[$-419]d mmmm yyyy;@"), shown the way a spreadsheet program with Russian
// regional settings shows them. No library here renders format codes, so the
// subset that schedules use is written out: sections, literals, digit
// placeholders, grouping, percent, exponents and date and time tokens.
#include "import/spreadsheet/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "import/spreadsheet/decimal_digits.h"
#include "import/spreadsheet/general_number.h"
#include "import/spreadsheet/simple_fixed_number.h"

namespace trelvo {
namespace {

// Short month names, indexed by month minus one; "mmm" picks from here.
const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                   "июл", "авг", "сен", "окт", "ноя", "дек"};
// Full month names, for "mmmm"; "mmmmm" takes only the first UTF-8 character of one of these.
const char* const kMonthFull[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                  "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
// Weekday names indexed with Sunday at 0, matching the weekday that FormatDateTime works out from
// the serial.
const char* const kDayShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const char* const kDayFull[] = {"воскресенье", "понедельник", "вторник", "среда",
                                "четверг",     "пятница",     "суббота"};

// Returns n with at least `width` digits, zeros in front, for date parts and exponents: Padded(7,
// 2) gives "07".
std::string Padded(long long n, int width) {
  std::string s;
  AppendPadded(s, n, width);
  return s;
}

// The order matters: IsDateToken takes every kind from kYear onward as a date or time part, so a
// kind that is not one must be added before kYear.
enum class Tok {
  kLiteral,
  kGeneral,
  kAt,
  kZero,
  kHash,
  kQuestion,
  kPoint,
  kComma,
  kPercent,
  kExponent,  // text "E+" or "E-"
  kSlash,     // the date separator in a date, a plain "/" elsewhere
  kYear,
  kMonth,  // month or minute until resolved
  kMinute,
  kDay,
  kHour,
  kSecond,
  kAmPm,  // text "AM/PM" or "A/P"
  kElapsedHour,
  kElapsedMinute,
  kElapsedSecond,
  kSecondFraction,  // count = digits
};

// One piece of a section; `count` keeps its default of 1 for kinds that do not use it.
struct Token {
  Tok kind;
  std::string text;  // literal text, or the exponent/AM-PM form
  int count = 1;     // letters of a date token, digits of a fraction
};

// Relies on the enum order, so kAmPm, the elapsed kinds and kSecondFraction count as date tokens
// too, which also makes them stop the minute search in Tokenize.
bool IsDateToken(Tok t) { return t >= Tok::kYear; }

// ASCII only: bytes of Cyrillic letters pass unchanged, so only Latin codes match
// case-insensitively.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `at` is never past the end here, so the unsigned subtraction gives the number of characters
// left.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(s[at + i]) != Lower(word[i])) return false;
  return true;
}

// The sections of a code split at ";" outside quotes, escapes and brackets.
std::vector<std::string_view> Sections(std::string_view code) {
  std::vector<std::string_view> out;
  size_t start = 0;
  bool quoted = false;
  // A backslash, "_" or "*" skips the byte after it, so an escaped ";" does not split; an unclosed
  // "[" stops splitting and leaves the rest, ";" included, in the last section.
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      const size_t end = code.find(']', i);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(code.substr(start));
  return out;
}

// Copies one UTF-8 character starting at i.
size_t CharLength(std::string_view s, size_t i) {
  // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else
  // four; capped at what is left, so a cut-off character at the end never reads past the string.
  const auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

// Runs of literal pieces merge into one token, so "\-" after a quoted text extends that text
// rather than adding a token.
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (!tokens.empty() && tokens.back().kind == Tok::kLiteral) {
    tokens.back().text += text;
  } else {
    tokens.push_back({Tok::kLiteral, std::string(text)});
  }
}

// Counts the run of `letter`, which must be given in lower case, ignoring the case of the text:
// "YYyy" at 0 gives 4.
size_t RunOf(std::string_view s, size_t i, char letter) {
  size_t n = 0;
  while (i + n < s.size() && Lower(s[i + n]) == letter) ++n;
  return n;
}

// A bracketed part: elapsed time, a currency or locale tag, a colour or condition.
void AddBracket(std::vector<Token>& tokens, std::string_view inside) {
  // "[$€-419]" keeps the currency text "€" before the dash; "[$-419]" keeps nothing, since the
  // dash is at 1; with no dash the whole rest after "$" is kept.
  if (!inside.empty() && inside[0] == '$') {
    const size_t dash = inside.find('-');
    AddLiteral(tokens, inside.substr(1, dash == std::string_view::npos ? dash : dash - 1));
    return;
  }
  const char first = inside.empty() ? 0 : Lower(inside[0]);
  // Only a bracket made wholly of one of h, m or s, like "[h]" or "[mm]", is elapsed time; the
  // letter count becomes the minimum width.
  if ((first == 'h' || first == 'm' || first == 's') && RunOf(inside, 0, first) == inside.size()) {
    const Tok kind = first == 'h'   ? Tok::kElapsedHour
                     : first == 'm' ? Tok::kElapsedMinute
                                    : Tok::kElapsedSecond;
    tokens.push_back({kind, "", static_cast<int>(inside.size())});
  }
  // Colours and conditions change nothing in the text.
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    const char lc = Lower(c);
    // An unclosed quote takes the rest of the section as literal; i then passes the end, which
    // ends the loop.
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      const size_t stop = end == std::string_view::npos ? s.size() : end;
      AddLiteral(tokens, s.substr(i + 1, stop - i - 1));
      i = stop + 1;
    } else if (c == '\\') {
      if (i + 1 < s.size()) AddLiteral(tokens, s.substr(i + 1, CharLength(s, i + 1)));
      i += 1 + (i + 1 < s.size() ? CharLength(s, i + 1) : 0);
    } else if (c == '_') {
      AddLiteral(tokens, " ");  // the width of the next character
      i += 1 + (i + 1 < s.size() ? CharLength(s, i + 1) : 0);
    } else if (c == '*') {
      i += 1 + (i + 1 < s.size() ? CharLength(s, i + 1) : 0);  // fill: nothing in a text
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      if (end == std::string_view::npos) break;
      AddBracket(tokens, s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (StartsWithNoCase(s, i, "general")) {
      tokens.push_back({Tok::kGeneral, ""});
      i += 7;
    } else if (StartsWithNoCase(s, i, "am/pm")) {
      tokens.push_back({Tok::kAmPm, "AM/PM"});
      i += 5;
    } else if (StartsWithNoCase(s, i, "a/p")) {
      tokens.push_back({Tok::kAmPm, "A/P"});
      i += 3;
    } else if (c == '@') {
      tokens.push_back({Tok::kAt, ""});
      ++i;
    } else if (c == '0' || c == '#' || c == '?') {
      // A "0" after a seconds token and a point counts digits of a second's fraction: "ss.00"
      // turns the point token into kSecondFraction with count 0, then the two zeros raise it to 2.
      const bool after_second = c == '0' && !tokens.empty() &&
                                (tokens.back().kind == Tok::kSecondFraction ||
                                 (tokens.back().kind == Tok::kPoint && tokens.size() >= 2 &&
                                  (tokens[tokens.size() - 2].kind == Tok::kSecond ||
                                   tokens[tokens.size() - 2].kind == Tok::kElapsedSecond)));
      if (after_second) {
        if (tokens.back().kind == Tok::kPoint) {
          tokens.back() = {Tok::kSecondFraction, "", 0};
        }
        ++tokens.back().count;
      } else {
        tokens.push_back({c == '0' ? Tok::kZero : c == '#' ? Tok::kHash : Tok::kQuestion, ""});
      }
      ++i;
    } else if (c == '/') {
      tokens.push_back({Tok::kSlash, ""});
      ++i;
    } else if (c == '.') {
      tokens.push_back({Tok::kPoint, ""});
      ++i;
    } else if (c == ',') {
      tokens.push_back({Tok::kComma, ""});
      ++i;
    } else if (c == '%') {
      tokens.push_back({Tok::kPercent, ""});
      ++i;
    } else if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      tokens.push_back({Tok::kExponent, std::string("E") + s[i + 1]});
      i += 2;
    } else if (lc == 'y' || lc == 'e' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
      const size_t n = RunOf(s, i, lc);
      const Tok kind = lc == 'y' || lc == 'e' ? Tok::kYear
                       : lc == 'm'            ? Tok::kMonth
                       : lc == 'd'            ? Tok::kDay
                       : lc == 'h'            ? Tok::kHour
                                              : Tok::kSecond;
      tokens.push_back({kind, "", static_cast<int>(n)});
      i += n;
    } else {
      const size_t n = CharLength(s, i);
      AddLiteral(tokens, s.substr(i, n));
      i += n;
    }
  }
  // "m" right after an hour or right before a second is the minute.
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != Tok::kMonth || tokens[k].count > 2) continue;
    bool minute = false;
    for (size_t j = k; j-- > 0;) {
      if (!IsDateToken(tokens[j].kind)) continue;
      minute = tokens[j].kind == Tok::kHour || tokens[j].kind == Tok::kElapsedHour;
      break;
    }
    for (size_t j = k + 1; j < tokens.size() && !minute; ++j) {
      if (!IsDateToken(tokens[j].kind)) continue;
      minute = tokens[j].kind == Tok::kSecond || tokens[j].kind == Tok::kElapsedSecond;
      break;
    }
    if (minute) tokens[k].kind = Tok::kMinute;
  }
  return tokens;
}

// Days since 01.01.1970 to the civil date.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Rounds the serial once to whole ticks of the shown second fraction, so the seconds, minutes and
// date all carry together: serial 0.5 with no fraction gives 43200 ticks, which show as 12:00:00.
std::string FormatDateTime(double serial, const std::vector<Token>& tokens, bool date1904) {
  int fraction_digits = 0;
  bool twelve_hours = false;
  for (const Token& t : tokens) {
    if (t.kind == Tok::kSecondFraction) fraction_digits = std::max(fraction_digits, t.count);
    if (t.kind == Tok::kAmPm) twelve_hours = true;
  }
  // At most three fraction digits are worked out; the widest fraction token sets the precision for
  // all.
  fraction_digits = std::min(fraction_digits, 3);
  // A workbook counting from 1904 has serials 1462 days smaller; adding them makes one calendar
  // serve both.
  if (date1904) serial += 1462;
  // Beyond 31.12.9999 or before the first day no date can be shown.
  if (!(serial >= 0) || serial >= 2958466.0) return "###";
  long long unit = 1;
  for (int k = 0; k < fraction_digits; ++k) unit *= 10;
  const long long ticks = std::llround(serial * 86400.0 * static_cast<double>(unit));
  const long long total_seconds = ticks / unit;
  const long long sub = ticks % unit;
  const long long days = total_seconds / 86400;
  const int second_of_day = static_cast<int>(total_seconds % 86400);
  int year = 0, month = 0, day = 0;
  // The shift 719468 moves day 0 to the start of a 400-year era that begins in March, so the leap
  // day falls last in each computed year and the month follows from a linear formula on the day of
  // that year.
  CivilFromDays(days - 25569, year, month, day);         // 25569: serial of 01.01.1970
  // Days 0 gives 6, a Saturday, and 1 gives 0, the Sunday at kDayShort[0].
  const int weekday = static_cast<int>((days + 6) % 7);  // serial 1 (31.12.1899) was a Sunday
  const int hour = second_of_day / 3600;
  const int minute = second_of_day / 60 % 60;
  const int second = second_of_day % 60;
  std::string out;
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Tok::kLiteral: out += t.text; break;
      // "yy" and "y" give two digits of the year, any longer run four.
      case Tok::kYear: out += t.count <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
      case Tok::kMonth:
        if (t.count <= 2) {
          out += Padded(month, t.count);
        } else if (t.count == 3) {
          out += kMonthShort[month - 1];
        } else if (t.count == 4) {
          out += kMonthFull[month - 1];
        } else {
          const std::string_view full = kMonthFull[month - 1];
          out += full.substr(0, CharLength(full, 0));
        }
        break;
      case Tok::kDay:
        if (t.count <= 2) {
          out += Padded(day, t.count);
        } else {
          out += t.count == 3 ? kDayShort[weekday] : kDayFull[weekday];
        }
        break;
      case Tok::kHour: {
        int h = hour;
        // With AM/PM anywhere in the section the hour runs 12, 1 … 11: hour 0 shows 12 and hour 13
        // shows 1.
        if (twelve_hours) h = h % 12 == 0 ? 12 : h % 12;
        out += Padded(h, std::min(t.count, 2));
        break;
      }
      case Tok::kMinute: out += Padded(minute, std::min(t.count, 2)); break;
      case Tok::kSecond: out += Padded(second, std::min(t.count, 2)); break;
      // Elapsed counts do not wrap at a day: serial 1.5 under "[h]" gives 36.
      case Tok::kElapsedHour: out += Padded(total_seconds / 3600, t.count); break;
      case Tok::kElapsedMinute: out += Padded(total_seconds / 60, t.count); break;
      case Tok::kElapsedSecond: out += Padded(total_seconds, t.count); break;
      case Tok::kSecondFraction:
        out += ',';
        // The ticks below a second are padded to the section's precision and cut to this token's
        // digits: 250 ms with "ss.00" gives ",25".
        out += Padded(sub, fraction_digits).substr(0, t.count);
        break;
      case Tok::kAmPm:
        if (t.text == "A/P") {
          out += hour < 12 ? "A" : "P";
        } else {
          out += hour < 12 ? "AM" : "PM";
        }
        break;
      case Tok::kPoint:
      case Tok::kSlash: out += '.'; break;
      case Tok::kComma: out += ','; break;
      case Tok::kPercent: out += '%'; break;
      default: break;
    }
  }
  return out;
}

// A separator goes before each digit that leaves a multiple of three digits after it: "1234567"
// becomes 1, 234 and 567 with two separators between.
std::string Grouped(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += kGroupSeparator;
    out += digits[i];
  }
  return out;
}

bool IsDigitToken(Tok t) { return t == Tok::kZero || t == Tok::kHash || t == Tok::kQuestion; }

// Fixed and scientific numbers: the placeholders before and after the point,
// grouping, thousands scaling, percent and the exponent.
std::string FormatFixed(double a, const std::vector<Token>& tokens, const NumberDisplay& display,
                        bool& shows_nonzero) {
  int integer_zeros = 0, decimals = 0, percent = 0, exponent_zeros = 0, scale = 0;
  bool grouping = false, seen_point = false, seen_exponent = false, seen_digit = false;
  std::string fraction_kinds;  // '0', '#' or '?' per decimal place
  // The first pass only measures the section: placeholders before the point, after it and in the
  // exponent, with percents and commas counted apart.
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Tok kind = tokens[k].kind;
    if (kind == Tok::kPercent) ++percent;
    if (kind == Tok::kExponent) seen_exponent = true;
    if (kind == Tok::kPoint && !seen_exponent) seen_point = true;
    if (IsDigitToken(kind)) {
      if (seen_exponent) {
        if (kind == Tok::kZero) ++exponent_zeros;
      } else if (seen_point) {
        ++decimals;
        fraction_kinds += kind == Tok::kZero ? '0' : kind == Tok::kHash ? '#' : '?';
      } else {
        seen_digit = true;
        if (kind == Tok::kZero) ++integer_zeros;
      }
    }
    // A comma after an integer digit, before the point, groups when a placeholder follows it and
    // otherwise divides by a thousand: "0," shows 1500 as 2.
    if (kind == Tok::kComma && !seen_point && !seen_exponent && seen_digit) {
      const bool digit_follows = k + 1 < tokens.size() && IsDigitToken(tokens[k + 1].kind);
      if (digit_follows) {
        grouping = true;
      } else {
        ++scale;
      }
    }
  }
  for (int k = 0; k < percent; ++k) a *= 100;
  for (int k = 0; k < scale; ++k) a /= 1000;

  std::string integer, fraction, exponent_text;
  if (seen_exponent) {
    int exponent = 0;
    if (a > 0 && std::isfinite(a)) {
      // The mantissa is brought into [1, 10); log10 may be off by one near a power of ten, and the
      // two checks below correct that.
      exponent = static_cast<int>(std::floor(std::log10(a)));
      double mantissa = a / std::pow(10.0, exponent);
      if (mantissa >= 10) {
        mantissa /= 10;
        ++exponent;
      } else if (mantissa < 1) {
        mantissa *= 10;
        --exponent;
      }
      RoundFixed(mantissa, decimals, integer, fraction);
      // Rounding can carry into a second integer digit: 9.996 to two places gives "10", so the
      // exponent goes up and the mantissa is rounded again divided by ten.
      if (integer.size() > 1) {  // 9.99… rounded up to 10
        ++exponent;
        RoundFixed(mantissa / 10, decimals, integer, fraction);
      }
    } else {
      fraction.assign(decimals, '0');
    }
    // Only "0" placeholders in the exponent set its width, with at least one digit; the sign
    // always comes with it, so "E+00" shows 1234 as "E+03".
    exponent_text = Padded(std::abs(exponent), std::max(exponent_zeros, 1));
    exponent_text.insert(0, 1, exponent < 0 ? '-' : '+');
  } else {
    RoundFixed(a, decimals, integer, fraction);
  }
  // Worked out before padding and before the fraction is trimmed, so Show can leave off the minus
  // when only zeros show: -0.004 under "0.00" gives "0,00".
  shows_nonzero = integer.find_first_not_of('0') != std::string::npos ||
                  fraction.find_first_not_of('0') != std::string::npos;
  // RoundFixed gives "" for a zero integer part; the "0" placeholders bring it back: 0.5 under
  // "0.00" gives "0,50", under "#.00" ",50".
  if (static_cast<int>(integer.size()) < integer_zeros)
    integer.insert(0, integer_zeros - integer.size(), '0');
  // Trailing zeros in "#" places are dropped, in "?" places shown as blanks.
  for (size_t k = fraction.size(); k-- > 0;) {
    // Trailing zeros go only as far as the last "0" placeholder: 1.5 under "0.0#" rounds to "50",
    // the "#" place drops its zero and "1,5" shows.
    if (fraction[k] != '0' || fraction_kinds[k] == '0') break;
    fraction[k] = fraction_kinds[k] == '?' ? ' ' : '\0';
  }
  std::string fraction_text;
  for (const char ch : fraction)
    if (ch != '\0') fraction_text += ch;

  std::string out;
  bool integer_written = false, fraction_written = false;
  seen_exponent = false;
  seen_point = false;
  // The second pass writes: the first integer placeholder writes all integer digits and the others
  // nothing, the first placeholder after the point writes all the fraction, and the first one
  // after the exponent writes its sign and digits.
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Tok::kLiteral: out += t.text; break;
      case Tok::kZero:
      case Tok::kHash:
      case Tok::kQuestion:
        if (seen_exponent) {
          if (!exponent_text.empty()) out += exponent_text;
          exponent_text.clear();
        } else if (!integer_written) {
          out += grouping ? Grouped(integer) : integer;
          integer_written = true;
        } else if (seen_point && !fraction_written) {
          out += fraction_text;
          fraction_written = true;
        }
        break;
      case Tok::kPoint:
        if (!integer_written) {
          out += grouping ? Grouped(integer) : integer;
          integer_written = true;
        }
        out += display.decimal_separator;
        seen_point = true;
        break;
      case Tok::kPercent: out += '%'; break;
      case Tok::kSlash: out += '/'; break;
      case Tok::kExponent:
        if (!integer_written) {
          out += integer;
          integer_written = true;
        }
        if (seen_point && !fraction_written) {
          out += fraction_text;
          fraction_written = true;
        }
        // Only the "E" is written here; the sign is already the first character of exponent_text.
        out += t.text[0];
        seen_exponent = true;
        break;
      // `a` is the magnitude here, already multiplied for percent and divided for thousands
      // scaling.
      case Tok::kGeneral: out += GeneralNumber(a, display.decimal_separator); break;
      default: break;
    }
  }
  return out;
}

}  // namespace

// Built-in format ids; any id not listed, 0 included, shows as "General"; id 14 uses dots, as
// these regional settings do.
std::string_view BuiltinNumberFormat(int id) {
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 14: return "dd.mm.yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "dd.mm.yyyy h:mm";
    case 37: return "#,##0 ;-#,##0 ";
    case 38: return "#,##0 ;[Red]-#,##0 ";
    case 39: return "#,##0.00;-#,##0.00";
    case 40: return "#,##0.00;[Red]-#,##0.00";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "General";
  }
}

namespace {

// Accepts the common codes "0", "#,##0", "0.00", "#,##0.00" and "0%": integer placeholders with
// commas only between them, "#" only before any "0", then an optional point with zeros only, then
// percents and nothing else; brackets such as "[Red]" add no token and so pass too.
std::optional<SimpleFixed> AsSimpleFixed(const std::vector<Token>& tokens) {
  SimpleFixed f;
  size_t k = 0;
  bool digit = false;
  for (; k < tokens.size(); ++k) {
    const Tok kind = tokens[k].kind;
    if (kind == Tok::kComma) {
      const bool between_digits =
          digit && k + 1 < tokens.size() &&
          (tokens[k + 1].kind == Tok::kZero || tokens[k + 1].kind == Tok::kHash);
      if (!between_digits) return std::nullopt;
      f.grouping = true;
    } else if (kind == Tok::kZero) {
      digit = true;
      ++f.integer_zeros;
    } else if (kind == Tok::kHash && f.integer_zeros == 0) {
      digit = true;
    } else {
      break;
    }
  }
  if (!digit) return std::nullopt;
  if (k < tokens.size() && tokens[k].kind == Tok::kPoint) {
    f.point = true;
    for (++k; k < tokens.size() && tokens[k].kind == Tok::kZero; ++k) ++f.decimals;
  }
  for (; k < tokens.size() && tokens[k].kind == Tok::kPercent; ++k) ++f.percent;
  if (k != tokens.size()) return std::nullopt;
  return f;
}

// One section with what Show must know at once: whether it holds any date token, digit
// placeholders or General, and its simple form if it has one.
struct ParsedSection {
  std::vector<Token> tokens;
  bool has_date = false;
  bool has_digits = false;
  bool has_general = false;
  std::optional<SimpleFixed> simple;
};

}  // namespace

struct NumberFormat::Sections {
  std::vector<ParsedSection> list;
};

namespace {

NumberFormat::Sections ParseCode(std::string_view code) {
  NumberFormat::Sections out;
  for (const std::string_view section : Sections(code)) {
    ParsedSection parsed;
    parsed.tokens = Tokenize(section);
    for (const Token& t : parsed.tokens) {
      parsed.has_date = parsed.has_date || IsDateToken(t.kind);
      parsed.has_digits = parsed.has_digits || IsDigitToken(t.kind);
      parsed.has_general = parsed.has_general || t.kind == Tok::kGeneral;
    }
    parsed.simple = AsSimpleFixed(parsed.tokens);
    out.list.push_back(std::move(parsed));
  }
  return out;
}

// Callers that format one cell at a time share the codes parsed before.
const NumberFormat& Prepared(std::string_view code) {
  // Parsed codes are kept per thread keyed by the code text; at 1024 entries the whole cache is
  // cleared before the next one is added, so a returned reference lives only until this thread's
  // next clear.
  thread_local std::unordered_map<std::string, NumberFormat> cache;
  const auto found = cache.find(std::string(code));
  if (found != cache.end()) return found->second;
  if (cache.size() >= 1024) cache.clear();
  return cache.emplace(std::string(code), NumberFormat(code)).first->second;
}

}  // namespace

// Exactly "General" skips parsing and leaves sections_ null; Show and ShowQuick test general_
// before they use it.
NumberFormat::NumberFormat(std::string_view code)
    : code_(code),
      general_(code == "General"),
      sections_(general_ ? nullptr : std::make_shared<const Sections>(ParseCode(code))) {}

namespace {

// The section of the code that shows the number: the second for a negative
// number (which then writes the sign itself), the third for zero.
const ParsedSection& SectionFor(const NumberFormat::Sections& sections, double value,
                                bool& own_sign) {
  const std::vector<ParsedSection>& list = sections.list;
  own_sign = false;
  // A second section with no tokens, as in "0;", is passed over, and then the first section shows
  // the number and gets the minus from Show; with fewer than three sections zero also uses the
  // first.
  if (value < 0 && list.size() >= 2 && !list[1].tokens.empty()) {
    own_sign = true;
    return list[1];
  }
  if (value == 0 && list.size() >= 3) return list[2];
  return list[0];
}

}  // namespace

// The quick path writes into `out` and returns its length, or 0 when the number must go through
// Show: a date section, a code AsSimpleFixed refuses, or a number QuickGeneralNumber does not
// take.
size_t NumberFormat::ShowQuick(double value, const NumberDisplay& display, char* out) const {
  if (general_) return QuickGeneralNumber(value, display.decimal_separator, out);
  bool own_sign = false;
  const ParsedSection& section = SectionFor(*sections_, value, own_sign);
  if (section.has_date || !section.simple) return 0;
  return QuickSimpleFixed(value, *section.simple, display.decimal_separator, !own_sign, out);
}

std::string NumberFormat::Show(double value, const NumberDisplay& display) const {
  if (general_) return GeneralNumber(value, display.decimal_separator);
  bool own_sign = false;
  const ParsedSection& section = SectionFor(*sections_, value, own_sign);
  const std::vector<Token>& tokens = section.tokens;
  // A date section shows the serial whatever the sign; a negative serial shows "###".
  if (section.has_date) return FormatDateTime(value, tokens, display.date1904);
  if (section.simple)
    return ShowSimpleFixed(value, *section.simple, display.decimal_separator, !own_sign);
  if (!section.has_digits && !section.has_general) {
    // A code without placeholders ("@" or bare text) shows the number as General
    // unless it is all literal, as a zero section "-" is.
    std::string literal;
    bool at = false;
    for (const Token& t : tokens) {
      if (t.kind == Tok::kLiteral) literal += t.text;
      if (t.kind == Tok::kAt) at = true;
    }
    // "@" alone shows the number as General; a section of only literals shows that text, so a zero
    // section "-" shows "-".
    if (at || literal.empty()) return GeneralNumber(value, display.decimal_separator);
    return literal;
  }
  bool shows_nonzero = false;
  // FormatFixed works on the magnitude; the minus is added only where the number's own sign still
  // shows and something nonzero, or a General part, appears.
  std::string text = FormatFixed(std::fabs(value), tokens, display, shows_nonzero);
  if (value < 0 && !own_sign && (shows_nonzero || section.has_general)) text.insert(0, 1, '-');
  return text;
}

std::string FormatCellNumber(double value, std::string_view format_code,
                             const NumberDisplay& display) {
  // Plain "General" skips the cache, since it needs no parsing.
  if (format_code == "General") return GeneralNumber(value, display.decimal_separator);
  return Prepared(format_code).Show(value, display);
}

}  // namespace trelvo
