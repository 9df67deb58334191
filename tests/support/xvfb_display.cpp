/*
 * Starts a private Xvfb server on the first free display number from 91 to 199, and runs X clients
 * against it with DISPLAY set to that name. The constructor tries the numbers in turn and keeps
 * the first server whose socket appears while its process still runs. run starts a client, waits
 * for it and returns its output with the line ends trimmed.
 */
#include "support/xvfb_display.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace lilan::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

}  // namespace

XvfbDisplay::XvfbDisplay() {
  // Display numbers well above the usual ones; a lock file or socket means it is taken.
  for (int number = 91; number < 200 && name_.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (fs::exists(lock) || fs::exists(socket)) continue;
    ChildProcess server(
        {"Xvfb", ":" + std::to_string(number), "-screen", "0", "800x600x24", "-nolisten", "tcp"},
        {});
    // A server that ends has lost the race for the number.
    wait_until([&] { return fs::exists(socket) || server.poll().has_value(); }, 5s, 25ms);
    // Checked again because wait_until may also end on its time limit with neither condition true.
    if (fs::exists(socket) && !server.poll()) {
      name_ = ":" + std::to_string(number);
      server_ = std::move(server);
    }
  }
  if (name_.empty()) throw std::runtime_error("Xvfb did not start");
}

std::string XvfbDisplay::run(const std::vector<std::string>& arguments) const {
  // The client's output goes to a file in a fresh folder, which is removed when run returns.
  TempDir folder;
  const fs::path output = folder.path() / "output";
  ChildProcess client(
      arguments, {.environment = {{"DISPLAY", name_}}, .output_file = output, .error_file = {}});
  const auto status = client.wait(10s);
  // A time-out gives no status, and it returns "" just as a nonzero exit does, so a failure reads
  // the same as an empty output.
  if (!status || *status != 0) return "";
  std::string result = read_file(output);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return result;
}

}  // namespace lilan::test
