// Routines the program registers to run once when it ends, normally or after a fatal error.
#pragma once

#include <cstdint>

namespace lilan::platform {

// EXIT_CODES: the process's exit code after a normal end and after the runtime error box.
inline constexpr int EXIT_CODE_NORMAL = 0;
inline constexpr int EXIT_CODE_FATAL = -1;

using ExitRoutine = void (*)();

// Adds the routine to those that run at the end. A routine already registered keeps its
// place, so a process that loads the main window more than once still runs it once.
void register_exit_routine(ExitRoutine routine);

// Runs every registered routine once, in order of registration. A routine registered
// while they run runs too; calling this again runs nothing a second time.
void run_exit_routines();

// The program has begun to end: the error box is up or the exit routines run. From then on
// the form runtime runs no handler.
void begin_program_end();
bool program_is_ending();

// The normal end: runs the exit routines, then ends the process with exit code 0.
[[noreturn]] void exit_program_normally();

}  // namespace lilan::platform
