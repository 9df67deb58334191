// Sound files for the audio tests, the media bench and the demo: speech made with espeak-ng,
// files converted with sox, and files read back as samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lilan::tools {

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

}  // namespace lilan::tools
