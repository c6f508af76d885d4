#include "oik/oik_exchange.h"

#include <string>

#include "core/errors.h"
#include "core/workstation.h"
#include "oik/oik_client.h"

namespace trelvo {

int32_t OikExchange(Workstation& ws, OikClient& client) {
  constexpr int kPauseMs = 100;
  client.cfsSetUser(ws.options.server_login, ws.options.server_password);
  ws.clock().SleepMs(kPauseMs);
  const int32_t id = client.tmcConnect(ws.options.server_name, kOikClientTag);
  if (id < 0) throw StoppingError("Не удалось соединиться с сервером ОИК");
  ws.clock().SleepMs(kPauseMs);
  std::string server_time;
  if (client.tmcSystemTime(id, &server_time) != 1) {
    // The connection is of no use without an answer; leaving it open would leak it.
    client.tmcDisconnect(id);
    ws.journal().SetStatusText("");
    throw StoppingError("Ошибка при обмене с сервером ОИК");
  }
  return id;
}

}  // namespace trelvo
