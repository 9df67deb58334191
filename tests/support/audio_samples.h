// Sound for audio tests: speech made at test time, files read back as samples, and how well a
// recording matches what was played.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lilan::test {

using Samples = std::vector<std::int16_t>;

// Speaks the English text with espeak-ng into a WAV file; the text may hold SSML such as
// <break time='1s'/>. Throws std::runtime_error on failure.
void make_speech(const std::string& text, const std::filesystem::path& wav_file);
// Converts a sound file with sox to the format its name's extension says (.wav, .mp3, .raw),
// mono at this rate, 16 bits for PCM; throws std::runtime_error on failure.
void convert_sound(const std::filesystem::path& from, const std::filesystem::path& to,
                   int sample_rate);

// The samples of a 16-bit PCM WAV file's data chunk, the first channel only; empty when the
// file is not one.
Samples read_wav_samples(const std::filesystem::path& wav_file);
// Raw 16-bit little-endian mono samples.
Samples read_raw_samples(const std::filesystem::path& raw_file);

// The best normalised cross-correlation of the reference against the recording at any offset
// of the reference inside the recording: 1 for an exact (scaled) copy, near 0 for unrelated
// sound. The recording may be longer and hold silence before and after.
double best_correlation(const Samples& reference, const Samples& recording);

// The reference cut into `pieces` equal parts, each placed where it fits the recording best:
// the median of their correlations. A moment of silence that a loaded machine slips into the
// playback shifts the parts after it, which the whole reference at one offset would count
// against the sound.
double piecewise_correlation(const Samples& reference, const Samples& recording,
                             std::size_t pieces);

// The samples without the near-silence before and after the sound (an MP3 decoder adds some),
// so that a reference fits inside a recording that starts soon before it.
Samples trimmed(const Samples& samples);

// Root mean square of the samples.
double loudness(const Samples& samples);

}  // namespace lilan::test
