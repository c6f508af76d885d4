#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_forms.h"

namespace trelvo {

// The time base of every OIK call: seconds since 01.01.1970 00:00 of the local
// wall clock, unsigned 32-bit; no time zone is applied.
using Utime = uint32_t;

// Nothing for a date-time before 1970 or after the end of the 32-bit range.
std::optional<Utime> ToUtime(const DateTime& value);
DateTime FromUtime(Utime value);

// "dd.mm.yyyy h:mm:ss": the time text the OIK calls take (at most 20 characters).
std::string FormatUtime(Utime value);
// A date, optionally with "h:mm" or "h:mm:ss"; nothing when the text is not a
// date-time or lies outside the Utime range.
std::optional<Utime> ParseUtime(std::string_view text);

}  // namespace trelvo
