/*
 * Maps the main window's pages to the names kept in the settings and back. An unknown name, or a
 * value outside the switch, falls back to PBR.
 */
#include "core/schedule/schedule_kind.h"

namespace trelvo {

const char* PageName(Page page) {
  switch (page) {
    case Page::kPbr: return "PBR";
    case Page::kPpbr: return "PPBR";
    case Page::kUdg: return "UDG";
    case Page::kOptions: return "Options";
    case Page::kGateway: return "TabSheet1";
  }
  return "PBR";
}

Page PageFromName(const std::string& name) {
  // The lookup reuses PageName, so both directions stay in step.
  for (Page page : {Page::kPbr, Page::kPpbr, Page::kUdg, Page::kOptions, Page::kGateway}) {
    if (name == PageName(page)) return page;
  }
  return Page::kPbr;
}

}  // namespace trelvo
