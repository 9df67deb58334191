#include "platform/media/dictation_control.h"

#include <pocketsphinx.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/c_handle.h"
#include "platform/config.h"
#include "platform/encoding_convert.h"
#include "platform/media/audio_capture.h"

namespace lilan::platform {
namespace {

constexpr std::int32_t kLanguageEnglish = 1;
constexpr std::int32_t kEngineInProcess = 1;
constexpr std::int32_t kEngineShared = 2;

// The packaged US English model expects 16 kHz mono.
const PcmFormat kDictationFormat{1, 16000, 16};
// Recognition needs no quick answer: a longer period wakes the thread less often.
constexpr unsigned kDictationLatencyUs = 400'000;

const std::filesystem::path kModelDir = LILAN_POCKETSPHINX_MODEL_DIR;

using ConfigHandle = CHandle<&cmd_ln_free_r>;
using DecoderHandle = CHandle<&ps_free>;

bool model_installed() {
  std::error_code error;
  return std::filesystem::is_directory(kModelDir / "en-us", error) &&
         std::filesystem::is_regular_file(kModelDir / "en-us.lm.bin", error) &&
         std::filesystem::is_regular_file(kModelDir / "cmudict-en-us.dict", error);
}

// The library logs at length to standard error unless given a log file.
// No second-pass searches: the first pass keeps up with speech on a busy machine, and
// dictation's phrases are not used for anything that needs the last bit of accuracy.
ConfigHandle make_config() {
  return ConfigHandle(cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (kModelDir / "en-us").c_str(),
                                  "-lm", (kModelDir / "en-us.lm.bin").c_str(), "-dict",
                                  (kModelDir / "cmudict-en-us.dict").c_str(), "-samprate", "16000",
                                  "-logfn", "/dev/null", "-fwdflat", "no", "-bestpath", "no",
                                  "-maxhmmpf", "3000", "-pl_window", "10", nullptr));
}

}  // namespace

struct DictationControl::State {
  // Feeds one period to the decoder; at the end of each stretch of speech, hands on what was
  // recognised in it.
  void hear(std::span<const std::uint8_t> bytes) {
    const auto* samples = reinterpret_cast<const int16*>(bytes.data());
    ps_process_raw(decoder.get(), samples, bytes.size() / 2, FALSE, FALSE);
    const bool in_speech = ps_get_in_speech(decoder.get()) != 0;
    if (in_speech) {
      in_utterance = true;
      return;
    }
    if (!in_utterance) return;
    in_utterance = false;
    ps_end_utt(decoder.get());
    const char* hypothesis = ps_get_hyp(decoder.get(), nullptr);
    const std::string phrase = hypothesis != nullptr ? hypothesis : "";
    ps_start_utt(decoder.get());
    if (phrase.empty()) return;
    bool converted = false;
    const ByteSet gbk =
        encoding_convert(ByteSet(phrase.begin(), phrase.end()), "UTF-8", "GBK", &converted);
    if (converted) on_phrase(GbkText(gbk.begin(), gbk.end()));
  }

  bool load() {
    config = make_config();
    if (config) decoder.reset(ps_init(config.get()));
    if (!decoder || ps_start_utt(decoder.get()) < 0) return false;
    in_utterance = false;
    listening = true;
    return true;
  }

  AudioCapture capture;
  PhraseHandler on_phrase;
  ConfigHandle config;
  DecoderHandle decoder;
  bool in_utterance = false;
  std::atomic<bool> listening{false};
};

DictationControl::DictationControl() : state_(std::make_unique<State>()) {}

DictationControl::~DictationControl() { stop(); }

bool DictationControl::start(std::int32_t language, std::int32_t engine, PhraseHandler on_phrase) {
  State& s = *state_;
  // Only the English recogniser is packaged; the Chinese one is missing, as on a machine
  // without it.
  if (language != kLanguageEnglish || (engine != kEngineInProcess && engine != kEngineShared)) {
    return false;
  }
  if (s.capture.running() || !model_installed()) return false;
  s.on_phrase = std::move(on_phrase);
  return s.capture.start(
      platform_config().audio_input_device, kDictationFormat, kDictationLatencyUs,
      [&s](std::span<const std::uint8_t> samples) { s.hear(samples); }, [&s] { return s.load(); });
}

void DictationControl::stop() {
  State& s = *state_;
  s.capture.stop();
  s.listening = false;
  s.decoder.reset();
  s.config.reset();
}

bool DictationControl::listening() const { return state_->listening; }

}  // namespace lilan::platform
