// Letting the window's pending events run from inside a handler (they may nest).
#pragma once

#include <cstdint>
#include <functional>

namespace lilan::platform {

// Dispatches pending window events now.
void process_events();

// Waits the given milliseconds while dispatching window events.
void delay_with_events(std::int32_t milliseconds);

// The window runtime installs how events are dispatched; with none installed the calls
// only count (and the delay sleeps), so code that calls them runs without a window.
struct EventDispatcher {
  std::function<void()> process_events;
  std::function<void(std::int32_t)> delay_with_events;
};
void set_event_dispatcher(EventDispatcher dispatcher);

// How often process_events has run: when a routine lets events run is part of its behaviour.
std::uint64_t process_events_count();

// Called on every process_events, after the count rises; tests watch the moments with it.
void set_process_events_observer(std::function<void()> observer);

}  // namespace lilan::platform
