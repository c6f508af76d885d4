#pragma once

#include <optional>
#include <string>

#include "core/text_forms.h"
#include "import/import_outcome.h"

namespace trelvo {

// What the mail poll tells of its work: how each letter ended, a poll that
// failed, and when the next poll falls.
class MailPollListener {
 public:
  virtual ~MailPollListener() = default;
  virtual void LetterHandled(const std::string& sender, ImportOutcome outcome) = 0;
  // The server could not be reached, or the exchange with it broke off.
  virtual void MailPollFailed() = 0;
  // None when no poll is due: the timer is off, or its period is 0:00:00.
  virtual void NextMailPollChanged(const std::optional<DateTime>& next) = 0;
};

}  // namespace trelvo
