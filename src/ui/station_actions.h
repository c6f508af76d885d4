#pragma once

#include "ui/main_window.h"

namespace trelvo {
class GatewayStation;
}

namespace trelvo::ui {

// The window's buttons over the program's one assembly: "Отправить в ОИК",
// "Старт", "Открыть…", "Свойства" and "Создать команду…".
TForm1Actions StationActions(GatewayStation& station);

}  // namespace trelvo::ui
