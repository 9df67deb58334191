#include "sound/pulse_server.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "loopback/file_contents.h"
#include "loopback/wait_until.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;

void write_text(const std::filesystem::path& file, const std::string& text) {
  if (!write_file(file, text)) throw std::runtime_error("cannot write " + file.string());
}

// Each sink gets a silent low-latency input that never ends: a null sink with no input renders
// two seconds ahead, so a stream that starts then would wait that long for its first data. The
// suspend and resume after the inputs exist drops what was rendered before they came.
std::string start_script(const std::filesystem::path& socket) {
  return "load-module module-null-sink sink_name=speaker rate=48000\n"
         "load-module module-null-sink sink_name=mic rate=48000\n"
         "load-module module-null-source source_name=silence rate=48000\n"
         "load-module module-loopback source=silence sink=mic latency_msec=20"
         " source_dont_move=true sink_dont_move=true\n"
         "load-module module-loopback source=silence sink=speaker latency_msec=20"
         " source_dont_move=true sink_dont_move=true\n"
         "suspend-sink mic 1\n"
         "suspend-sink mic 0\n"
         "suspend-sink speaker 1\n"
         "suspend-sink speaker 0\n"
         "set-default-sink speaker\n"
         "set-default-source mic.monitor\n"
         // Loaded last, so that a client that can connect finds everything above in place.
         "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
         socket.string() + "\n";
}

bool socket_answers(const std::filesystem::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

PulseServer::PulseServer() : socket_(folder_.path() / "native") {
  const auto& dir = folder_.path();
  if (socket_.string().size() >= sizeof(sockaddr_un::sun_path)) {
    throw std::runtime_error("temporary folder too deep for a socket: " + dir.string());
  }
  write_text(dir / "start.pa", start_script(socket_));
  // One rate for every stream, so the sinks never suspend to change rate as a stream arrives.
  write_text(dir / "daemon.conf", "default-sample-rate = 48000\nalternate-sample-rate = 48000\n");
  // Clients never start a server of their own when ours is gone.
  write_text(dir / "client.conf", "autospawn = no\n");
  const std::string server = "unix:" + socket_.string();
  write_text(dir / "asound.conf", "pcm.!default { type pulse server \"" + server +
                                      "\" }\nctl.!default { type pulse server \"" + server +
                                      "\" }\n");

  const std::map<std::string, std::string> pointers = {
      {"PULSE_SERVER", server},
      {"PULSE_CLIENTCONFIG", (dir / "client.conf").string()},
      {"ALSA_CONFIG_PATH", (dir / "asound.conf").string()},
  };
  for (const auto& [name, value] : pointers) {
    const char* old = getenv(name.c_str());
    saved_environment_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    setenv(name.c_str(), value.c_str(), 1);
  }

  ChildProcess::Options options;
  options.environment = {
      {"HOME", dir.string()},
      {"XDG_CONFIG_HOME", (dir / "config").string()},
      {"PULSE_RUNTIME_PATH", (dir / "runtime").string()},
      {"PULSE_STATE_PATH", (dir / "state").string()},
      {"PULSE_CONFIG", (dir / "daemon.conf").string()},
      // No session bus to find and none to start: the server needs neither.
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()},
      {"DISPLAY", ""},
  };
  options.error_file = dir / "server.log";
  server_ = ChildProcess({"pulseaudio", "-n", "-F", (dir / "start.pa").string(), "--daemonize=no",
                          "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                          "--high-priority=no", "--log-target=stderr", "--log-level=error"},
                         options);
  wait_until_answering();
}

PulseServer::~PulseServer() {
  server_.stop();
  for (const auto& [name, value] : saved_environment_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void PulseServer::wait_until_answering() {
  // A server that has ended will never answer, so the wait stops there too.
  const auto answers_or_ended = [this] {
    return socket_answers(socket_) || server_.poll().has_value();
  };
  if (wait_until(answers_or_ended, 10s) && socket_answers(socket_)) return;
  server_.stop();
  throw std::runtime_error("the test sound server did not start:\n" +
                           read_file(folder_.path() / "server.log"));
}

ChildProcess::Options PulseServer::client_options() const {
  ChildProcess::Options options;
  options.environment = {
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder() / "no-bus").string()}, {"DISPLAY", ""}};
  return options;
}

ChildProcess PulseServer::play_into_mic(const std::filesystem::path& sound_file) const {
  return ChildProcess({"paplay", "--device=mic", "--latency-msec=200", sound_file.string()},
                      client_options());
}

ChildProcess PulseServer::record_speaker(const std::filesystem::path& raw_file,
                                         int sample_rate) const {
  ChildProcess::Options options = client_options();
  options.output_file = raw_file;
  ChildProcess recorder({"parec", "--device=speaker.monitor", "--latency-msec=20", "--raw",
                         "--format=s16le", "--channels=1", "--rate=" + std::to_string(sample_rate)},
                        options);
  const auto recorded = [&raw_file] {
    std::error_code error;
    return std::filesystem::file_size(raw_file, error) > 0 && !error;
  };
  if (!wait_until([&] { return recorded() || recorder.poll().has_value(); }, 10s) || !recorded()) {
    throw std::runtime_error("parec recorded nothing from the test sound server");
  }
  return recorder;
}

}  // namespace lilan::tools
