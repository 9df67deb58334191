/*
 * Maps functions to 32-bit ids through two tables, one for window procedures and one for event
 * handlers, each built on first use. A plain function pointer gets a stable id from id_of, which
 * remembers the pointer and reuses its id. A function object gets a fresh id from add on each
 * registration. Calls look the id up with find and run a shared copy, giving 0 for an id the table
 * does not hold. The public functions turn a null pointer or an empty std::function into 0 without
 * touching either table.
 */
#include "platform/win32/function_ids.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace lilan::platform {

namespace {

// Ids rise in steps of 16 from the table's own base, so the two tables never share an id and
// a removed id is not issued again.
template <typename Function, typename Plain>
class FunctionTable {
 public:
  explicit FunctionTable(std::int32_t base) : next_(base) {}

  // A known pointer returns its cached id. Otherwise it is wrapped in a Function and added.
  std::int32_t id_of(Plain function) {
    const auto known = plain_ids_.find(function);
    if (known != plain_ids_.end()) return known->second;
    const std::int32_t id = add(Function(function));
    // A failed add (0) is not cached, so the next call for the same pointer tries to add it again.
    if (id != 0) plain_ids_.emplace(function, id);
    return id;
  }

  // The check comes before the increment, so next_ never overflows; once the ids would pass
  // INT32_MAX, every later add gives 0. With base 0x00410000 the first id is 0x00410010 and the
  // second is 0x00410020.
  std::int32_t add(Function function) {
    if (next_ > INT32_MAX - 16) return 0;
    next_ += 16;
    functions_.emplace(next_, std::make_shared<Function>(std::move(function)));
    return next_;
  }

  void remove(std::int32_t id) {
    functions_.erase(id);
    // The plain-pointer mapping is dropped too, so a later id_of for the same function gets a new
    // id rather than the removed one.
    std::erase_if(plain_ids_, [id](const auto& entry) { return entry.second == id; });
  }

  // Shared, so a function that unregisters itself while it runs stays alive until it returns.
  std::shared_ptr<Function> find(std::int32_t id) const {
    const auto it = functions_.find(id);
    // The caller gets its own shared_ptr, which keeps the Function alive even if remove runs
    // during the call.
    return it == functions_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::int32_t, std::shared_ptr<Function>> functions_;
  std::map<Plain, std::int32_t> plain_ids_;
  std::int32_t next_;
};

FunctionTable<WindowProcedure, WindowProcedureFunction>& procedures() {
  // Built once, on first use, with its own base so its ids stay apart from the handler table's.
  static FunctionTable<WindowProcedure, WindowProcedureFunction> table(0x00410000);
  return table;
}

FunctionTable<EventHandler, EventHandlerFunction>& handlers() {
  static FunctionTable<EventHandler, EventHandlerFunction> table(0x00510000);
  return table;
}

}  // namespace

win32::WNDPROC window_procedure_id(WindowProcedureFunction procedure) {
  return procedure == nullptr ? 0 : procedures().id_of(procedure);
}

std::int32_t event_handler_id(EventHandlerFunction handler) {
  return handler == nullptr ? 0 : handlers().id_of(handler);
}

win32::WNDPROC register_window_procedure(WindowProcedure procedure) {
  return procedure ? procedures().add(std::move(procedure)) : 0;
}

std::int32_t register_event_handler(EventHandler handler) {
  return handler ? handlers().add(std::move(handler)) : 0;
}

void unregister_window_procedure(win32::WNDPROC id) { procedures().remove(id); }

void unregister_event_handler(std::int32_t id) { handlers().remove(id); }

win32::LRESULT call_window_procedure(win32::WNDPROC id, win32::HWND window, win32::UINT message,
                                     win32::WPARAM wparam, win32::LPARAM lparam) {
  const auto procedure = procedures().find(id);
  // The local shared_ptr holds the procedure for the whole call.
  return procedure ? (*procedure)(window, message, wparam, lparam) : 0;
}

std::int32_t call_event_handler(std::int32_t id, std::int32_t a, std::int32_t b, std::int32_t c,
                                std::int32_t d, std::int32_t e) {
  const auto handler = handlers().find(id);
  return handler ? (*handler)(a, b, c, d, e) : 0;
}

}  // namespace lilan::platform
