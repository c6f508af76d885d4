#pragma once

#include <functional>

namespace trelvo {

class Operator;

// Runs an action started by the operator. A stopping error ends it and is shown
// in the program's error box, and the program goes on; so does any other
// exception, which would otherwise end the program. False when it failed.
bool RunGuarded(Operator& op, const std::function<void()>& action);

}  // namespace trelvo
