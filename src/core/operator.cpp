/*
 * Passes a stopping error to the operator's error box, punctuated first.
 */
#include "core/operator.h"

#include "core/errors.h"

namespace trelvo {

void ReportStoppingError(Operator& op, const std::string& message) {
  op.ShowError(ErrorBoxText(message));
}

}  // namespace trelvo
