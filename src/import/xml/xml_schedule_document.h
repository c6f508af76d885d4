#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "core/text_forms.h"
#include "import/xml/xml_item.h"

namespace trelvo {

// A schedule file whose tree lacks an element or attribute the import needs.
class XmlScheduleStructureError : public StoppingError {
 public:
  using StoppingError::StoppingError;
};

// The "GOU" objects of a PBR/PPBR document: those under the document element and
// those nested in other "GOU" elements, depth first in document order, grouped
// by the text of their sub-item 0 (the object's name).
class XmlScheduleObjects {
 public:
  // Throws XmlScheduleStructureError for a "GOU" element without sub-items.
  explicit XmlScheduleObjects(const TXMLItem& root);

  // The objects with this name in document order; none gives an empty list.
  const std::vector<const TXMLItem*>& Named(std::string_view name) const;
  size_t size() const { return count_; }

 private:
  std::unordered_map<std::string_view, std::vector<const TXMLItem*>> by_name_;
  size_t count_ = 0;
};

// The value of an element's first attribute: the text after the first "=" of
// Params entry 0, up to a second "=". Throws XmlScheduleStructureError when the
// element has no attribute.
std::string_view FirstAttributeValue(const TXMLItem& element);

// The date-time written in a point's first attribute ("2007-03-15T00:30:00+03:00"
// gives 15.03.2007 0:30:00; the zone suffix is dropped without conversion), plus
// the shift in hours. Throws ConversionError naming the text when it is no date-time.
DateTime PointTime(const TXMLItem& point, int shift_hours);

// Row of a half-hour point at h:mm: 1 for 0:00, 2 for 0:30 … 48 for 23:30; other
// minutes count as the full hour.
int PointRow(const DateTime& time);

// The three current values of an import, indexed by grid column - 1 (minimum,
// value, maximum); "." already replaced by the decimal separator.
using CurrentValues = std::array<std::string, 3>;

// Takes the valid values of a point (value 0 → column 2, value 1 → column 3,
// value 2 → column 1) over the current ones. A value is valid when its first
// attribute's value is "0" and its text is not empty. Throws
// XmlScheduleStructureError when the point lacks its values or their attributes.
void ReadPointValues(const TXMLItem& point, char decimal_separator, CurrentValues& values);

}  // namespace trelvo
