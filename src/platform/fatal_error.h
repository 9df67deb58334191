// The runtime error box: a fault the runtime detects ends the program after telling the user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lilan::platform {

// Caption and text are GBK bytes, as everywhere in the program.
using ErrorBoxPresenter = std::function<void(std::string_view caption, std::string_view text)>;

// The text shown in the box: "运行时出错!", then the code when it is not 0, then the message.
std::string runtime_error_text(std::int32_t code, std::string_view message);

// Shows the box captioned "错误", runs the exit routines and ends the process with exit code -1.
[[noreturn]] void fatal_runtime_error(std::int32_t code, std::string_view message);

// Replaces how the box is shown (standard error until the window runtime installs its own).
// Returns the previous presenter.
ErrorBoxPresenter set_error_box_presenter(ErrorBoxPresenter presenter);

}  // namespace lilan::platform
