#pragma once

// Generated PBR/PPBR XML schedule files for the benchmarks, in Windows-1251.

#include <cstdio>
#include <string>

#include "core/platform/codepage.h"

namespace trelvo::bench {

// The XmlName of object i, as the TIT address table would hold it (UTF-8).
inline std::string ObjectName(int i) { return "Объект " + std::to_string(i + 1); }

// objects × points half-hour points from 15.03.2007 00:00, indented over lines.
inline std::string ScheduleXml(int objects, int points, const char* root = "PBR") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<";
  xml += root;
  xml += ">\r\n";
  char line[512];
  for (int o = 0; o < objects; ++o) {
    xml += "  <GOU>\r\n    <Name>" + Utf8ToCp1251(ObjectName(o)) + "</Name>\r\n    <Points>\r\n";
    for (int p = 0; p < points; ++p) {
      const int day = 15 + p / 48;
      const int minutes = (p % 48) * 30;
      const double value = 100.0 + (o % 50) + (p % 48) * 0.5;
      std::snprintf(line, sizeof line,
                    "      <Time Value=\"2007-03-%02dT%02d:%02d:00+03:00\">\r\n"
                    "        <Values>\r\n"
                    "          <P Status=\"0\">%.1f</P>\r\n"
                    "          <PMax Status=\"0\">%.1f</PMax>\r\n"
                    "          <PMin Status=\"0\">%.1f</PMin>\r\n"
                    "        </Values>\r\n"
                    "      </Time>\r\n",
                    day, minutes / 60, minutes % 60, value, value + 10, value - 10);
      xml += line;
    }
    xml += "    </Points>\r\n  </GOU>\r\n";
  }
  xml += "</";
  xml += root;
  xml += ">\r\n";
  return xml;
}

}  // namespace trelvo::bench
