// A private PulseAudio server for the audio tests, the media bench and the demo, the way a
// desktop's sound reaches programs: ALSA's default device goes through the pulse plugin to
// this server. It has two null sinks, "speaker" (the default sink, what a program plays) and
// "mic" (whose monitor is the default source, what a program records). Each instance runs its
// own server in a temporary folder, so several programs can run side by side. While it lives,
// this process's environment points ALSA and PulseAudio clients at it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "loopback/child_process.h"
#include "loopback/temp_dir.h"

namespace lilan::tools {

class PulseServer {
 public:
  // Starts the server and returns once it answers; throws std::runtime_error when it cannot.
  PulseServer();
  // Stops the server by its process id and restores the environment.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // A folder for the caller's own files, removed with the server's.
  const std::filesystem::path& folder() const { return folder_.path(); }

  // Plays a sound file into "mic", as if spoken into the microphone; ends when played.
  ChildProcess play_into_mic(const std::filesystem::path& sound_file) const;
  // Records what reaches "speaker" as raw 16-bit little-endian mono samples at this rate into
  // the file until stopped; returns once the first samples are in the file.
  ChildProcess record_speaker(const std::filesystem::path& raw_file, int sample_rate) const;

 private:
  ChildProcess::Options client_options() const;
  void wait_until_answering();

  TempDir folder_;
  std::filesystem::path socket_;
  ChildProcess server_;
  std::map<std::string, std::optional<std::string>> saved_environment_;
};

}  // namespace lilan::tools
