/*
 * Fills the main window's action set for a gateway station. Each action captures the station by
 * reference and forwards to it or to an OIK helper, so the station must outlive the actions.
 */
#include "ui/station_actions.h"

#include "gateway/gateway_station.h"
#include "oik/create_udg_command.h"
#include "oik/oik_day_reading.h"
#include "ui/import_config_dialog.h"

namespace trelvo::ui {

TForm1Actions StationActions(GatewayStation& station, QWidget* window) {
  // Also sets the station's callback for the modal import dialog shown over the window.
  station.import_settings_dialog = [&station, window] {  // N5Click
    TImpConfig dialog(station.ws(), station, window);
    dialog.exec();
  };
  TForm1Actions actions;
  actions.send_to_oik = [&station] { station.SendShownDay(); };
  actions.toggle_gateway = [&station] { station.ToggleGateway(); };
  actions.open_xml = [&station] { station.OpenXmlFile(); };
  actions.import_settings = [&station] { station.ShowImportSettings(); };
  actions.create_udg_command = [&station](const std::vector<CommandHistoryRow>& rows,
                                          const UdgCommandDialog& dialog) {
    return CreateUdgCommand(station.ws(), station.oik(), rows, dialog);
  };
  actions.read_oik_day = [&station](ScheduleKind kind) {
    return ReadDayFromOik(station.ws(), station.oik(), kind);
  };
  return actions;
}

}  // namespace trelvo::ui
