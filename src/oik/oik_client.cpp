/*
 * With no buffered puts, CommitPuts has nothing to lose.
 */
#include "oik/oik_client.h"

namespace trelvo {

bool OikClient::CommitPuts(int32_t) { return true; }

}  // namespace trelvo
