/*
 * Routes event dispatch and event-driven delays through a dispatcher the window runtime may
 * install. Without one they fall back to counting and sleeping. Shared state holds the dispatcher,
 * an observer and a count of process_events calls.
 */
#include "platform/events.h"

#include <thread>

namespace lilan::platform {
namespace {

struct EventState {
  EventDispatcher dispatcher;
  std::function<void()> observer;
  std::uint64_t count = 0;
};

EventState& state() {
  static EventState s;
  return s;
}

}  // namespace

void process_events() {
  auto& s = state();
  // The count rises before the observer runs, so the observer sees the new value.
  ++s.count;
  if (s.observer) s.observer();
  if (s.dispatcher.process_events) s.dispatcher.process_events();
}

void delay_with_events(std::int32_t milliseconds) {
  auto& s = state();
  if (s.dispatcher.delay_with_events) {
    s.dispatcher.delay_with_events(milliseconds);
  } else if (milliseconds > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void set_event_dispatcher(EventDispatcher dispatcher) {
  state().dispatcher = std::move(dispatcher);
}

std::uint64_t process_events_count() { return state().count; }

void set_process_events_observer(std::function<void()> observer) {
  state().observer = std::move(observer);
}

}  // namespace lilan::platform
