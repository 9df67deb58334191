// Speaks text with espeak-ng and encodes it with sox, both run as programs with the text on
// their standard input, never on a command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lilan::tools {

struct SpeakingStyle {
  std::string voice = "cmn";  // espeak-ng's Mandarin voice
  // On the service's scales: speed and pitch 0 to 9, volume 0 to 15; 5 is the default.
  int speed = 5;
  int pitch = 5;
  int volume = 5;
};

// The UTF-8 text spoken as a WAV file of 16-bit mono samples at the given rate (0: the
// synthesiser's own); nothing when a program failed.
std::optional<std::string> speak_to_wav(std::string_view text, const SpeakingStyle& style,
                                        int sample_rate = 0);
// The WAV file's sound as MP3; nothing when the encoder failed.
std::optional<std::string> encode_mp3(std::string_view wav);

}  // namespace lilan::tools
