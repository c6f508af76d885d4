#pragma once

// Small PBR/PPBR XML schedules for the import tests.

#include <array>
#include <string>
#include <vector>

#include "core/platform/codepage.h"

namespace trelvo::testing {

// One "Time" point: its attribute text and its three values (value, maximum,
// minimum) with the first attribute of each ("0" makes a value valid).
struct XmlPoint {
  std::string time;
  std::array<std::string, 3> values;
  std::array<std::string, 3> status = {"0", "0", "0"};
};

inline std::string XmlPointText(const XmlPoint& p) {
  static const char* kTags[3] = {"P", "PMax", "PMin"};
  std::string xml = "      <Time Value=\"" + p.time + "\">\r\n        <V>\r\n";
  for (int i = 0; i < 3; ++i) {
    xml += std::string("          <") + kTags[i] + " Status=\"" + p.status[i] + "\">" +
           p.values[i] + "</" + kTags[i] + ">\r\n";
  }
  return xml + "        </V>\r\n      </Time>\r\n";
}

// A "GOU" element with its name, its points and any further elements (nested objects).
inline std::string XmlObject(const std::string& name, const std::vector<XmlPoint>& points,
                             const std::string& nested = "") {
  std::string xml = "  <GOU>\r\n    <Name>" + name + "</Name>\r\n    <Points>\r\n";
  for (const XmlPoint& p : points) xml += XmlPointText(p);
  return xml + "    </Points>\r\n" + nested + "  </GOU>\r\n";
}

// The file's bytes in Windows-1251.
inline std::string XmlSchedule(const std::string& root, const std::string& objects) {
  return Utf8ToCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<" + root + ">\r\n" +
                      objects + "</" + root + ">\r\n");
}

// Points every half hour of one written day ("2007-03-15"), value = base + row index.
inline std::vector<XmlPoint> XmlDay(const std::string& date, int base) {
  std::vector<XmlPoint> points;
  for (int i = 0; i < 48; ++i) {
    char time[64];
    std::snprintf(time, sizeof time, "%sT%02d:%02d:00+03:00", date.c_str(), i / 2, i % 2 * 30);
    const int v = base + i;
    points.push_back(
        {time, {std::to_string(v) + ".5", std::to_string(v + 10), std::to_string(v - 10)}});
  }
  return points;
}

}  // namespace trelvo::testing
