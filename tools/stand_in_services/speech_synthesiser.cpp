/*
 * Runs espeak-ng and then sox as child programs in a temporary folder made for each call, handing
 * files between them by path and reading the last file back as bytes. Each step's exit status is
 * checked. A missing or empty output file also counts as failure, so callers get either a whole
 * file or nothing.
 */
#include "stand_in_services/speech_synthesiser.h"

#include <algorithm>

#include "loopback/child_process.h"
#include "loopback/file_contents.h"
#include "loopback/temp_dir.h"

namespace lilan::tools {

namespace {

// What a program made; nothing when it left no file, or an empty one.
std::optional<std::string> made_file(const std::filesystem::path& path) {
  std::string bytes = read_file(path);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

bool succeeded(const ProgramResult& result) { return result.exit_status == 0; }

}  // namespace

std::optional<std::string> speak_to_wav(std::string_view text, const SpeakingStyle& style,
                                        int sample_rate) {
  const TempDir dir("lilan-speech");
  const auto spoken = dir.path() / "spoken.wav";
  // espeak-ng's own scales: words per minute, pitch 0 to 99, amplitude 0 to 200.
  const int words_per_minute = 100 + 15 * std::clamp(style.speed, 0, 9);
  const int pitch = 10 * std::clamp(style.pitch, 0, 9);
  const int amplitude = std::min(200, 20 * std::max(style.volume, 0));
  if (!succeeded(run_program({"espeak-ng", "-v", style.voice, "-b", "1", "-s",
                              std::to_string(words_per_minute), "-p", std::to_string(pitch), "-a",
                              std::to_string(amplitude), "-w", spoken.string(), "--stdin"},
                             text))) {
    return std::nullopt;
  }
  // A rate of 0 keeps espeak-ng's own output and skips sox entirely.
  if (sample_rate == 0) return made_file(spoken);
  const auto resampled = dir.path() / "resampled.wav";
  // sox converts to the requested rate, one channel and 16-bit signed samples, the format the
  // header promises.
  if (!succeeded(run_program({"sox", spoken.string(), "-r", std::to_string(sample_rate), "-c", "1",
                              "-b", "16", "-e", "signed-integer", resampled.string()}))) {
    return std::nullopt;
  }
  return made_file(resampled);
}

std::optional<std::string> encode_mp3(std::string_view wav) {
  const TempDir dir("lilan-speech");
  const auto input = dir.path() / "speech.wav";
  const auto output = dir.path() / "speech.mp3";
  // The WAV bytes must first be written to a file, since sox is given its input by path. A failed
  // write skips sox and returns nothing.
  if (!write_file(input, wav) ||
      !succeeded(run_program({"sox", input.string(), "-t", "mp3", output.string()}))) {
    return std::nullopt;
  }
  return made_file(output);
}

}  // namespace lilan::tools
