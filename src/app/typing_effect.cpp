#include "app/typing_effect.h"

#include "platform/events.h"
#include "platform/runtime/controls.h"
#include "text/text_ops.h"

namespace lilan {
namespace {

using platform::ControlType;
using platform::PROP_TEXT;

// What one pass appends, and how many bytes it takes from the front of the untyped rest.
struct Piece {
  GbkText text;
  std::int32_t bytes_taken;
};

// Chosen by the first byte read as a signed value, so a GBK lead byte (0x80 and above) is
// negative and takes its trail byte with it: a character is never shown half typed.
Piece next_piece(const GbkText& rest) {
  const std::int32_t first = char_code_at(rest);
  if (first < 0) {
    GbkText character = text_left(rest, 2);  // the lead byte alone when it ends the text
    const auto bytes = text_length(character);
    return {std::move(character), bytes};
  }
  if (first == 13) return {"\r\n", char_code_at(rest, 2) == 10 ? 2 : 1};
  // Printable bytes, the space, and the control bytes without a rule of their own (a lone LF,
  // a tab, DEL...) are appended as they are, so the label ends holding the text it was given;
  // only a lone CR is widened to a line break.
  return {text_left(rest, 1), 1};
}

}  // namespace

bool type_text_into_control(std::int32_t window, std::int32_t control, const GbkText& text,
                            OptionalArg<std::int32_t> delay_ms) {
  GbkText rest = text;
  const std::int32_t pause = delay_ms.value_or(TYPING_DELAY_MS);
  const auto label_exists = [&] {
    return platform::control_exists(window, control, ControlType::SkinLabel);
  };
  if (!label_exists()) return false;

  for (;;) {
    platform::process_events();
    if (text_compare(rest, "") == 0) return true;  // only an empty text gets here
    const Piece piece = next_piece(rest);
    platform::delay_with_events(pause);
    // A handler that ran during the pause may have closed the window: stop without typing.
    if (!label_exists()) return false;
    const GbkText shown = platform::control_get_text(window, control, PROP_TEXT);
    platform::control_set_property(window, control, PROP_TEXT, text_concat(shown, piece.text));
    rest.erase(0, static_cast<std::size_t>(piece.bytes_taken));
    if (rest.empty()) return true;
  }
}

}  // namespace lilan
