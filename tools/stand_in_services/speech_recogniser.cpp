/*
 * Turns 16 kHz samples into words with one PocketSphinx decoder, built lazily from the model
 * folder fixed at build time. The mutex guards both the one-time load and each utterance. So
 * prepare and recognise may be called from several threads, and the single decoder works through
 * one recording at a time.
 */
#include "stand_in_services/speech_recogniser.h"

#include <pocketsphinx.h>

#include "platform/c_handle.h"

namespace lilan::tools {

namespace {

constexpr const char* kModelFolder = LILAN_POCKETSPHINX_MODEL_DIR;

}  // namespace

// Owns the parsed options and the decoder built from them; members are destroyed in reverse order,
// so the decoder goes before the options.
struct SpeechRecogniser::Decoder {
  platform::CHandle<&cmd_ln_free_r> config;
  platform::CHandle<&ps_free> decoder;
};

SpeechRecogniser::SpeechRecogniser() = default;
SpeechRecogniser::~SpeechRecogniser() = default;

// Runs only with mutex_ held. The decoder is built in a local and moved into decoder_ only once
// both steps succeed, so a failure leaves decoder_ null and the next call tries the whole load
// again.
bool SpeechRecogniser::load() {
  if (decoder_) return true;
  const std::string folder = kModelFolder;
  const std::string acoustic = folder + "/en-us";
  const std::string language = folder + "/en-us.lm.bin";
  const std::string dictionary = folder + "/cmudict-en-us.dict";
  auto made = std::make_unique<Decoder>();
  // The -logfn option sends the decoder's log to /dev/null.
  made->config.reset(cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.c_str(), "-lm",
                                 language.c_str(), "-dict", dictionary.c_str(), "-logfn",
                                 "/dev/null", nullptr));
  if (!made->config) return false;
  made->decoder.reset(ps_init(made->config.get()));
  if (!made->decoder) return false;
  decoder_ = std::move(made);
  return true;
}

bool SpeechRecogniser::prepare() {
  std::lock_guard lock(mutex_);
  return load();
}

std::string SpeechRecogniser::recognise(const std::vector<std::int16_t>& samples_16k) {
  std::lock_guard lock(mutex_);
  if (!load()) return {};
  ps_decoder_t* decoder = decoder_->decoder.get();
  if (ps_start_utt(decoder) < 0) return {};
  // The whole recording goes in one call, marked as a full utterance.
  ps_process_raw(decoder, samples_16k.data(), samples_16k.size(), FALSE, TRUE);
  ps_end_utt(decoder);
  std::int32_t score = 0;
  const char* words = ps_get_hyp(decoder, &score);
  // A null hypothesis, when nothing was recognised, becomes "".
  return words != nullptr ? words : "";
}

}  // namespace lilan::tools
