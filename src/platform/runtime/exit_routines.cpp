#include "platform/runtime/exit_routines.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace lilan::platform {
namespace {

// Every routine ever registered stays in the list, so one that has run is never added again;
// next is the first that has not run yet.
struct ExitRoutines {
  std::vector<ExitRoutine> registered;
  std::size_t next = 0;
};

ExitRoutines& exit_routines() {
  static ExitRoutines routines;
  return routines;
}

bool& ending() {
  static bool flag = false;
  return flag;
}

}  // namespace

void begin_program_end() { ending() = true; }

bool program_is_ending() { return ending(); }

void register_exit_routine(ExitRoutine routine) {
  std::vector<ExitRoutine>& registered = exit_routines().registered;
  if (routine && std::ranges::find(registered, routine) == registered.end()) {
    registered.push_back(routine);
  }
}

void run_exit_routines() {
  ExitRoutines& routines = exit_routines();
  // A routine may register another, which runs too. The position moves on before the call, so a
  // run started inside a routine goes on from the next one and repeats none.
  while (routines.next < routines.registered.size()) routines.registered[routines.next++]();
}

void exit_program_normally() {
  begin_program_end();
  run_exit_routines();
  std::exit(EXIT_CODE_NORMAL);
}

}  // namespace lilan::platform
