// lilan-voice: reads the settings file, says which service it leaves unconfigured, then hands
// the process to the program's start.
#include "app/settings_file.h"
#include "app/startup.h"
#include "platform/exit_routines.h"

int main() {
  lilan::load_settings_file();
  lilan::report_unconfigured_services();
  lilan::program_start();
  // The last window has closed: the exit routines remove the tray icon, and the exit code is 0.
  lilan::platform::exit_program_normally();
}
