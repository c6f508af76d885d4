#pragma once

#include <cstdint>

namespace trelvo {

class OikClient;
class Workstation;

// Opens a connection to the OIK with the server, login and password of the
// options page: set the user, wait 100 ms, connect, wait 100 ms, ask the
// server's time. Returns the connection id, which the caller disconnects.
// Throws StoppingError "Не удалось соединиться с сервером ОИК" when the
// connection is refused, and "Ошибка при обмене с сервером ОИК" (with the
// status text cleared and the connection closed again) when the server does
// not answer.
int32_t OikExchange(Workstation& ws, OikClient& client);

}  // namespace trelvo
