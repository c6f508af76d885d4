#pragma once

#include "core/schedule/schedule_kind.h"

namespace trelvo {

// What the main window enables for the page shown.
struct PageRules {
  bool send_enabled;           // "Отправить в ОИК"
  bool editing_pages_enabled;  // the pages PBR, PPBR, UDG and Options
};

// "Отправить в ОИК" works on the two schedule pages; while the gateway runs it
// and every editing page are disabled, so nobody edits what the gateway writes.
PageRules ComputePageRules(Page shown, bool gateway_running);

}  // namespace trelvo
