/*
 * Reads the schedule objects and their points out of a parsed XML tree. XmlScheduleObjects walks
 * the tree once and groups the "GOU" elements by the text of their sub-item 0. For each point, the
 * import turns its first attribute into a date-time and a half-hour row, then copies the point's
 * valid values over the current ones. FirstAttributeValue is shared by the time reader and the
 * value reader.
 */
#include "import/xml/xml_schedule_document.h"

#include "core/platform/codepage.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

constexpr std::string_view kObjectName = "GOU";

// The empty list that Named returns by reference for a name with no objects.
const std::vector<const TXMLItem*> kNoObjects;

}  // namespace

XmlScheduleObjects::XmlScheduleObjects(const TXMLItem& root) {
  // Depth first with an explicit stack, so a deep chain of nested objects
  // cannot exhaust the call stack.
  std::vector<std::pair<const TXMLItem*, int>> stack{{&root, 0}};
  while (!stack.empty()) {
    // next counts the sub-items of parent already visited; it is advanced through this reference
    // before emplace_back can move the stack.
    auto& [parent, next] = stack.back();
    if (next == parent->SubItemCount()) {
      stack.pop_back();
      continue;
    }
    const TXMLItem& item = parent->SubItem(next++);
    // Only "GOU" elements are indexed and descended into, so objects under any other element are
    // not found.
    if (item.Name() != kObjectName) continue;
    if (item.SubItemCount() == 0) {
      throw XmlScheduleStructureError("элемент GOU без вложенных элементов");
    }
    by_name_[item.SubItem(0).Text()].push_back(&item);
    ++count_;
    stack.emplace_back(&item, 0);
  }
}

const std::vector<const TXMLItem*>& XmlScheduleObjects::Named(std::string_view name) const {
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? kNoObjects : found->second;
}

std::string_view FirstAttributeValue(const TXMLItem& element) {
  if (element.ParamCount() == 0) {
    throw XmlScheduleStructureError("у элемента " + std::string(element.Name()) + " нет атрибута");
  }
  std::string_view param = element.Param(0);
  const size_t equals = param.find('=');
  // A parameter without "=" gives an empty value rather than an error.
  if (equals == std::string_view::npos) return {};
  param.remove_prefix(equals + 1);
  return param.substr(0, param.find('='));
}

DateTime PointTime(const TXMLItem& point, int shift_hours) {
  const std::string_view text = FirstAttributeValue(point);
  const size_t t = text.find('T');
  const std::string_view date = text.substr(0, t);
  std::string_view time;
  if (t != std::string_view::npos) {
    time = text.substr(t + 1);
    // "00:30:00+03:00" keeps "00:30:00"; the zone is cut off without conversion.
    time = time.substr(0, time.find_first_of("T+"));
  }
  // year-month-day as day.month.year
  const size_t first = date.find('-');
  const size_t second = first == std::string_view::npos ? first : date.find('-', first + 1);
  std::optional<DateTime> value;
  // Exactly two dashes are needed, so "2007-03-15" becomes "15.03.2007 00:30:00"; a failed parse
  // falls through to the error below.
  if (second != std::string_view::npos && date.find('-', second + 1) == std::string_view::npos) {
    std::string local(date.substr(second + 1));
    local += '.';
    local += date.substr(first + 1, second - first - 1);
    local += '.';
    local += date.substr(0, first);
    local += ' ';
    local += time;
    try {
      value = ParseDateTime(local);
    } catch (const ConversionError&) {
    }
  }
  if (!value) {
    throw ConversionError("время точки " + Quoted(text) + " не является допустимой датой");
  }
  return DateTime::FromSeconds(value->ToSeconds() + int64_t{shift_hours} * 3600);
}

// 0:30 gives 0*2+1+1 = 2, and 23:30 gives 46+1+1 = 48.
int PointRow(const DateTime& time) { return time.hour * 2 + 1 + (time.minute == 30 ? 1 : 0); }

void ReadPointValues(const TXMLItem& point, char decimal_separator, CurrentValues& values) {
  if (point.SubItemCount() == 0 || point.SubItem(0).SubItemCount() < 3) {
    throw XmlScheduleStructureError("у точки " + std::string(point.Name()) + " нет трёх значений");
  }
  const TXMLItem& holder = point.SubItem(0);
  constexpr int kColumnOfValue[3] = {2, 3, 1};
  for (int v = 0; v < 3; ++v) {
    const TXMLItem& element = holder.SubItem(v);
    // A skipped value leaves the one kept from an earlier point in place.
    if (FirstAttributeValue(element) != "0" || element.Text().empty()) continue;
    std::string& current = values[kColumnOfValue[v] - 1];
    current.assign(element.Text());
    for (char& c : current) {
      if (c == '.') c = decimal_separator;
    }
  }
}

}  // namespace trelvo
