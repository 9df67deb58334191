// Continuous local recognition of the input device on a thread of its own.
// Called from one thread (the window's); recognition runs elsewhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/types.h"

namespace lilan::platform {

class DictationControl {
 public:
  // Called on the dictation thread with each recognised phrase (GBK); the form runtime
  // queues it to the window's thread.
  using PhraseHandler = std::function<void(GbkText phrase)>;

  DictationControl();
  ~DictationControl();
  DictationControl(const DictationControl&) = delete;
  DictationControl& operator=(const DictationControl&) = delete;

  // language 1 English, 2 Simplified Chinese (no model: false); engine 1 in-process, 2
  // shared. False when already running or when there is no input device. The recogniser's
  // model loads on the dictation thread, so listening begins a moment after a true result.
  bool start(std::int32_t language, std::int32_t engine, PhraseHandler on_phrase);
  void stop();

  // Whether the model has loaded and the device is being listened to (any thread).
  bool listening() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lilan::platform
