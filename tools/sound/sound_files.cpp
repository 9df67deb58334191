/*
 * Runs external programs to make and convert sound files, and reads files back as 16-bit samples.
 * run starts each tool, waits up to 30 seconds, and turns a non-zero status into
 * std::runtime_error naming the tool and its last argument.
 */
#include "sound/sound_files.h"

#include <chrono>
#include <stdexcept>

#include "loopback/child_process.h"
#include "loopback/file_contents.h"
#include "sound/wav_audio.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;

void run(const std::vector<std::string>& arguments) {
  ChildProcess program(arguments, {});
  const auto status = program.wait(30s);
  if (status != 0) throw std::runtime_error(arguments.front() + " failed on " + arguments.back());
}

}  // namespace

void make_speech(const std::string& text, const std::filesystem::path& wav_file) {
  run({"espeak-ng", "-m", "-w", wav_file.string(), text});
}

void convert_sound(const std::filesystem::path& from, const std::filesystem::path& to,
                   int sample_rate) {
  std::vector<std::string> arguments = {"sox", from.string()};
  // sox picks the output type from the extension. A .raw file has no header, so the encoding,
  // sample size and byte order are given here, and read_raw_samples assumes exactly these. Other
  // extensions get only the rate and channel options.
  if (to.extension() == ".raw") {
    for (const char* option : {"-t", "raw", "-e", "signed-integer", "-b", "16", "-L"}) {
      arguments.emplace_back(option);
    }
  } else if (to.extension() == ".wav") {
    arguments.insert(arguments.end(), {"-b", "16"});
  }
  arguments.insert(arguments.end(), {"-r", std::to_string(sample_rate), "-c", "1", to.string()});
  run(arguments);
}

Samples read_wav_samples(const std::filesystem::path& wav_file) {
  auto audio = read_wav(read_file(wav_file));
  // A file that is not a 16-bit PCM WAV yields an empty vector rather than an error, so the caller
  // has to test for no samples.
  return audio ? std::move(audio->samples) : Samples{};
}

Samples read_raw_samples(const std::filesystem::path& raw_file) {
  // Stride 2 keeps every sample, since the file is mono; an odd trailing byte is dropped.
  return pcm_samples(read_file(raw_file), 2);
}

}  // namespace lilan::tools
