/*
 * Runs an operator action and reports any std::exception it throws instead of letting it escape.
 */
#include "core/window_rules/guarded_action.h"

#include <exception>
#include <string>

#include "core/errors.h"
#include "core/operator.h"

namespace trelvo {

bool RunGuarded(Operator& op, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const StoppingError& e) {
    ReportStoppingError(op, e.what());
  } catch (const std::exception& e) {
    // Exceptions other than stopping errors get an internal-error prefix.
    ReportStoppingError(op, std::string("Внутренняя ошибка программы: ") + e.what());
  }
  return false;
}

}  // namespace trelvo
