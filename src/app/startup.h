// The program's start and the main window's start-up handlers.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace lilan {

// The tray icon's welcome text: this literal, then the setting welcome_site_address.
inline constexpr char WELCOME_TIP_TEXT[] =
    "\xBB\xB6\xD3\xAD\xC0\xB4\xBA\xCD\xC0\xF9\xE1\xB0\xD3\xEF\xD2\xF4\xBB\xFA\xC6\xF7\xC8\xCB"
    "\xC1\xC4\xCC\xEC\xA3\xA1\xB5\xC8\xC4\xE3\xBA\xC3\xBE\xC3\xC1\xCB\xA3\xA1\xB9\xD9\xB7\xBD"
    "\xCD\xF8\xD5\xBE\xA3\xBA";  // 欢迎来和砾岚语音机器人聊天！等你好久了！官方网站：

// WELCOME_TIP_TEXT followed by the product's web address.
GbkText welcome_tip_text();

// Initialises the runtime, builds the tray icon and registers its removal at exit, then loads
// the main window: the program's start up to its message loop. The tests, the demo and the
// benches load the window through it too, so they cannot drift from the program.
void load_main_window();
// Undoes load_main_window where no exit routine will: unloads the main window, then removes
// the tray icon.
void unload_main_window();

// Says on standard error, one line each, which service the settings leave unconfigured and
// the setting it lacks: without it every turn would end in an empty answer and no word why.
// The program calls it once the settings file is read; no value is ever printed.
void report_unconfigured_services();

// Loads the main window and runs the message loop until the window is gone. Always 0.
std::int32_t program_start();

void handle_main_window_created();
void handle_main_window_first_activation();
void handle_startup_timer_tick();
void handle_dictation_result(const GbkText& text);

}  // namespace lilan
