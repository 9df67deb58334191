/*
 * Brings the program up: load_main_window sets up the runtime with the one window description,
 * builds the tray icon and loads the main window, then program_start runs the message loop. The
 * window's handlers finish start-up in order. Creation sweeps stale tray icons, the first
 * activation adds the icon with its welcome tip, and the startup timer's first tick starts local
 * dictation.
 */
#include "app/startup.h"

#include <iostream>

#include "app/settings.h"
#include "app/window_description.h"
#include "app/window_ids.h"
#include "platform/exit_routines.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/media_controls.h"
#include "tray/global_tray_icon.h"

namespace lilan {

namespace {

constexpr std::int32_t kEnglishRecognizer = 1;
constexpr std::int32_t kInProcessEngine = 1;

}  // namespace

GbkText welcome_tip_text() { return WELCOME_TIP_TEXT + system_settings().welcome_site_address; }

void load_main_window() {
  platform::runtime_initialise({&WINDOW_DESCRIPTION, 1});
  // The icon's removal is registered before the window loads, so a failed load removes it too.
  construct_global_tray_icon();
  platform::register_exit_routine(destroy_global_tray_icon);
  platform::load_start_window(WINDOW_MAIN);
}

void unload_main_window() {
  platform::unload_window(WINDOW_MAIN);
  // The window goes before the icon, the reverse of the order in load_main_window.
  destroy_global_tray_icon();
}

void report_unconfigured_services() {
  const SystemSettings& settings = system_settings();
  if (!speech_service_configured(settings)) {
    std::cerr << "settings: SPEECH_CLIENT_ID is not set, so the speech service cannot be used "
                 "(see Credentials in the README)\n";
  }
  if (!chat_robot_configured(settings)) {
    std::cerr << "settings: CHAT_ROBOT_ENDPOINT is not set, so the chat robot cannot be used "
                 "(see Credentials in the README)\n";
  }
}

std::int32_t program_start() {
  load_main_window();
  platform::run_message_loop();
  return 0;
}

// global_tray_icon is built in load_main_window before the window loads, so it exists when this
// runs.
void handle_main_window_created() { global_tray_icon->sweep_ghost_icons(); }

void handle_main_window_first_activation() {
  const std::int32_t handle = platform::window_handle(WINDOW_MAIN);
  global_tray_icon->add(handle);
  global_tray_icon->set_tip(welcome_tip_text());
}

void handle_startup_timer_tick() {
  platform::start_dictation(WINDOW_MAIN, CTRL_SPEECH_RECOGNIZER, kEnglishRecognizer,
                            kInProcessEngine);
  // Destroying the timer after its first tick, five seconds in, makes dictation start only once.
  platform::control_destroy(WINDOW_MAIN, CTRL_STARTUP_TIMER);
}

// Local dictation's phrases change nothing the user sees.
void handle_dictation_result(const GbkText&) {}

}  // namespace lilan
