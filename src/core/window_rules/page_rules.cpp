/*
 * Derives the main window's enable flags from the page shown and whether the gateway runs.
 */
#include "core/window_rules/page_rules.h"

namespace trelvo {

PageRules ComputePageRules(Page shown, bool gateway_running) {
  if (gateway_running) return {false, false};
  return {shown == Page::kPbr || shown == Page::kPpbr, true};
}

}  // namespace trelvo
