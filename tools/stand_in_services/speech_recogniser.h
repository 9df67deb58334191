// Recognises English speech offline with PocketSphinx and its US English model. The model
// is loaded at the first recognition (or by prepare) and serves one recording at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lilan::tools {

class SpeechRecogniser {
 public:
  SpeechRecogniser();
  ~SpeechRecogniser();
  SpeechRecogniser(const SpeechRecogniser&) = delete;
  SpeechRecogniser& operator=(const SpeechRecogniser&) = delete;

  // Loads the model now; false when it cannot be loaded.
  bool prepare();
  // The words heard in 16 kHz mono samples, lower case and separated by spaces; "" when
  // nothing was heard or the model is missing.
  std::string recognise(const std::vector<std::int16_t>& samples_16k);

 private:
  struct Decoder;
  bool load();

  std::mutex mutex_;
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace lilan::tools
