// The stored description of a window and its controls, from which the form runtime builds
// them: ids, types, places, stored settings and which handler each event runs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "platform/runtime/controls.h"
#include "platform/types.h"

namespace lilan::platform {

// The three shapes of handler the controls raise events with.
using PlainHandler = void (*)();
using PointerHandler = void (*)(std::int32_t, std::int32_t);  // a button's two numbers
using TextHandler = void (*)(const GbkText&);                 // a recognised phrase
using EventHandler = std::variant<PlainHandler, PointerHandler, TextHandler>;

struct EventBinding {
  std::int32_t event = 0;
  EventHandler handler;
};

struct ControlDescription {
  std::int32_t id = 0;
  ControlType type = ControlType::SkinLabel;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string_view text{};  // GBK caption or text
  bool visible = true;
  std::int32_t timer_period_ms = 0;
  std::span<const EventBinding> events{};
};

struct WindowDescription {
  std::int32_t id = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string_view caption{};  // GBK
  bool visible = true;
  std::span<const EventBinding> events{};
  std::span<const ControlDescription> controls{};
};

// The numbers each type raises, and the handler shape each needs.
inline constexpr std::int32_t EVENT_NUMBER_WINDOW_CREATED = 0;
inline constexpr std::int32_t EVENT_NUMBER_WINDOW_FIRST_ACTIVATED = 8;
inline constexpr std::int32_t EVENT_NUMBER_BUTTON_PRESSED = 4;
inline constexpr std::int32_t EVENT_NUMBER_BUTTON_RELEASED = 5;
inline constexpr std::int32_t EVENT_NUMBER_TIMER_TICK = 0;
inline constexpr std::int32_t EVENT_NUMBER_SPEECH_RESULT = 0;

}  // namespace lilan::platform
