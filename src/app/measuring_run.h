#pragma once

#include <string>

namespace trelvo::ui {
class TForm1;
}

namespace trelvo {

class Workstation;

// The runs that measure the program instead of serving: "--quit-after-show"
// prints the start-up figures, "--screenshot DIR" saves each page of the window
// and the UDG command dialog.
// Once the window is shown, takes what was asked and ends the application with
// exit code 1 when a picture could not be saved.
void MeasureOnceShown(ui::TForm1& form, Workstation& ws, bool print_startup_figures,
                      const std::string& screenshot_dir);

}  // namespace trelvo
