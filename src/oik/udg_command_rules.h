#pragma once

// The rules of the command dialog "График УДГ" without its widgets: how the
// range fields pull one another along, and the checks of "Выполнить".

#include <optional>
#include <string>

#include "core/text_forms.h"

namespace trelvo {

// The range fields as the dialog holds them: two dates and two "hh:mm" texts.
struct UdgRangeFields {
  DateTime begin_date;  // time of day unused
  std::string begin_time;
  DateTime end_date;
  std::string end_time;
};

// A begin date later than the end date moves the end date to it; then, on one
// day, a begin time later than the end time moves the end time to it.
void BeginDateChanged(UdgRangeFields& fields);
// An end date earlier than the begin date moves the begin date to it; then, on
// one day, a begin time later than the end time moves the begin time to it.
void EndDateChanged(UdgRangeFields& fields);
// Leaving a time field: on one day, a begin time later than the end time moves
// the end time to it.
void TimeFieldLeft(UdgRangeFields& fields);

// The begin and end as date-times (seconds 0). Throws ConversionError naming
// the text of a time that is not one.
DateTime RangeBegin(const UdgRangeFields& fields);
DateTime RangeEnd(const UdgRangeFields& fields);

// The checks of "Выполнить" in their order: within a day of now, at most three
// hours long, later than the latest begin of the history, an operator named.
// The message of the first broken rule, or nothing. Throws ConversionError as
// RangeBegin does.
std::optional<std::string> CheckUdgCommand(const UdgRangeFields& fields,
                                           const std::string& operator_name, const DateTime& now,
                                           const std::optional<DateTime>& latest_begin);

// "hh:mm" of a time of day, as the time fields show it.
std::string FormatTimeField(const DateTime& time);

}  // namespace trelvo
