#pragma once

#include "ui/main_window.h"

namespace trelvo {
class GatewayStation;
}

namespace trelvo::ui {

// The window's buttons over the program's one assembly: "Отправить в ОИК",
// "Старт", "Открыть…", "Свойства" (whose import settings dialog opens over
// the window, also when a gateway start finds every import off) and
// "Создать команду…".
TForm1Actions StationActions(GatewayStation& station, QWidget* window);

}  // namespace trelvo::ui
