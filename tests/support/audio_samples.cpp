/*
 * Audio helpers for tests: espeak-ng produces speech, sox converts it to mono 16-bit WAV or raw
 * little-endian PCM, and readers turn those files into 16-bit samples. best_correlation finds how
 * closely a reference appears anywhere in a longer recording, using normalised cross-correlation.
 * piecewise_correlation takes the median of that score over equal parts of the reference, each
 * searched near where it would start. trimmed and loudness cut quiet edges and give RMS level.
 */
#include "support/audio_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "stand_in_services/wav_audio.h"
#include "support/child_process.h"
#include "support/file_contents.h"

namespace lilan::test {
namespace {

using namespace std::chrono_literals;

void run(const std::vector<std::string>& arguments) {
  ChildProcess program(arguments, {});
  const auto status = program.wait(30s);
  // A non-zero status throws, naming the program and its last argument, which is the file or text
  // worked on.
  if (status != 0) throw std::runtime_error(arguments.front() + " failed on " + arguments.back());
}

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // Bytes are read from the highest down, so 0x34 0x12 gives 0x1234.
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

Samples samples_of(const std::string& bytes, std::size_t begin, std::size_t end, int stride) {
  Samples samples;
  // Reading stops once fewer than two bytes are left, so an odd trailing byte is dropped.
  for (std::size_t at = begin; at + 2 <= end; at += static_cast<std::size_t>(stride)) {
    // The cast to int16 makes 0xFFFF read as -1.
    samples.push_back(static_cast<std::int16_t>(little_endian(bytes, at, 2)));
  }
  return samples;
}

}  // namespace

void make_speech(const std::string& text, const std::filesystem::path& wav_file) {
  run({"espeak-ng", "-m", "-w", wav_file.string(), text});
}

void convert_sound(const std::filesystem::path& from, const std::filesystem::path& to,
                   int sample_rate) {
  std::vector<std::string> arguments = {"sox", from.string()};
  // Raw output is headerless signed 16-bit little-endian, the layout read_raw_samples expects; any
  // other extension gets only the rate and channel options.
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
  auto audio = tools::read_wav(read_file(wav_file));
  // An unreadable WAV gives no samples instead of throwing.
  return audio ? std::move(audio->samples) : Samples{};
}

Samples read_raw_samples(const std::filesystem::path& raw_file) {
  const std::string bytes = read_file(raw_file);
  return samples_of(bytes, 0, bytes.size(), 2);
}

double best_correlation(const Samples& reference, const Samples& recording) {
  const std::size_t n = reference.size();
  // An empty reference, or a recording shorter than the reference, scores 0.
  if (n == 0 || recording.size() < n) return 0;
  std::vector<float> ref(reference.begin(), reference.end());
  std::vector<float> rec(recording.begin(), recording.end());
  double ref_energy = 0;
  for (float v : ref) ref_energy += double{v} * v;
  // The recording's energy under the reference at each offset, kept as a running sum.
  double window_energy = 0;
  for (std::size_t i = 0; i < n; ++i) window_energy += double{rec[i]} * rec[i];
  double best = 0;
  for (std::size_t offset = 0; offset + n <= rec.size(); ++offset) {
    if (offset > 0) {
      // Sliding the window one sample adds the new last sample's energy and removes the one that
      // left.
      window_energy += double{rec[offset + n - 1]} * rec[offset + n - 1] -
                       double{rec[offset - 1]} * rec[offset - 1];
    }
    float dot = 0;
    const float* window = rec.data() + offset;
    for (std::size_t i = 0; i < n; ++i) dot += ref[i] * window[i];
    // Silent windows are skipped to avoid dividing by zero; since best starts at 0, only a
    // positive correlation can raise it.
    if (window_energy > 0 && ref_energy > 0) {
      best = std::max(best, dot / std::sqrt(ref_energy * window_energy));
    }
  }
  return best;
}

double piecewise_correlation(const Samples& reference, const Samples& recording,
                             std::size_t pieces) {
  // Samples past pieces * size are never compared: a 1000-sample reference in 3 pieces uses 333
  // samples each and leaves 1 unused.
  const std::size_t size = pieces == 0 ? 0 : reference.size() / pieces;
  if (size == 0 || recording.size() < reference.size()) return 0;
  // A part is looked for only from where it would start with no silence slipped in before it,
  // over as much room as the whole reference has, which keeps the search as cheap as one
  // best_correlation.
  const std::size_t room = recording.size() - reference.size();
  std::vector<double> scores;
  for (std::size_t i = 0; i < pieces; ++i) {
    const auto part = reference.begin() + static_cast<std::ptrdiff_t>(i * size);
    const auto from = recording.begin() + static_cast<std::ptrdiff_t>(i * size);
    // Part i is searched within recording [i*size, i*size + size + room), whose end is at most the
    // recording's size.
    const auto to = from + static_cast<std::ptrdiff_t>(size + room);
    scores.push_back(best_correlation(Samples(part, part + static_cast<std::ptrdiff_t>(size)),
                                      Samples(from, to)));
  }
  std::sort(scores.begin(), scores.end());
  // The median score; with an even count this is the upper of the two middle scores.
  return scores[pieces / 2];
}

Samples trimmed(const Samples& samples) {
  // Samples beyond ±300 count as loud; if none are loud, the result is empty.
  const auto loud = [](std::int16_t v) { return v > 300 || v < -300; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  // base() of the reverse iterator points just past the last loud sample, so that sample is kept.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return first < last ? Samples(first, last) : Samples{};
}

double loudness(const Samples& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const double v : samples) sum += v * v;
  // Root mean square of the samples; an empty input gives 0.
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace lilan::test
