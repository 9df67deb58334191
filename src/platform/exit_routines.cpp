#include "platform/exit_routines.h"

#include <cstdlib>
#include <vector>

namespace lilan::platform {
namespace {

std::vector<std::function<void()>>& exit_routines() {
  static std::vector<std::function<void()>> routines;
  return routines;
}

bool& ending() {
  static bool flag = false;
  return flag;
}

}  // namespace

void begin_program_end() { ending() = true; }

bool program_is_ending() { return ending(); }

void register_exit_routine(std::function<void()> routine) {
  if (routine) exit_routines().push_back(std::move(routine));
}

void run_exit_routines() {
  auto& routines = exit_routines();
  // Index loop: a routine may register another, which must run too and may move the storage.
  for (std::size_t i = 0; i < routines.size(); ++i) {
    auto routine = std::move(routines[i]);
    routines[i] = nullptr;
    if (routine) routine();
  }
  routines.clear();
}

void exit_program_normally() {
  begin_program_end();
  run_exit_routines();
  std::exit(EXIT_CODE_NORMAL);
}

}  // namespace lilan::platform
