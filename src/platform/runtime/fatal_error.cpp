#include "platform/runtime/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/exit_routines.h"
#include "platform/win32/encoding_convert.h"

namespace lilan::platform {
namespace {

constexpr std::string_view kCaption = "\xB4\xED\xCE\xF3";                          // 错误
constexpr std::string_view kPrefix = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!";  // 运行时出错!

// The terminal reads UTF-8; a text that will not convert is written as it is.
std::string gbk_for_terminal(std::string_view gbk) {
  bool converted = false;
  const ByteSet utf8 =
      encoding_convert(ByteSet(gbk.begin(), gbk.end()), "GBK", "UTF-8", &converted);
  if (!converted) return std::string(gbk);
  return std::string(utf8.begin(), utf8.end());
}

void show_on_stderr(std::string_view caption, std::string_view text) {
  const std::string line = gbk_for_terminal(caption) + ": " + gbk_for_terminal(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

ErrorBoxPresenter& presenter() {
  static ErrorBoxPresenter current = show_on_stderr;
  return current;
}

}  // namespace

std::string runtime_error_text(std::int32_t code, std::string_view message) {
  std::string text(kPrefix);
  if (code != 0) text += std::to_string(code);
  text += message;
  return text;
}

void fatal_runtime_error(std::int32_t code, std::string_view message) {
  // Once the box has been shown, a fault inside an exit routine must not show it again.
  static bool ending = false;
  if (!ending) {
    ending = true;
    begin_program_end();
    if (presenter()) presenter()(kCaption, runtime_error_text(code, message));
    run_exit_routines();
  }
  std::exit(EXIT_CODE_FATAL);
}

ErrorBoxPresenter set_error_box_presenter(ErrorBoxPresenter next) {
  ErrorBoxPresenter previous = std::move(presenter());
  presenter() = next ? std::move(next) : ErrorBoxPresenter(show_on_stderr);
  return previous;
}

}  // namespace lilan::platform
