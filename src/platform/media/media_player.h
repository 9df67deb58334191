// Plays an MP3 or PCM WAV file on the output device from a thread of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace lilan::platform {

class MediaPlayer {
 public:
  MediaPlayer();
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // Closes the previous file and opens this one, the decoder chosen by its extension; a file
  // that is not audio fails to open and then plays nothing.
  bool open(const GbkText& path);
  // from -1 plays from the current position; returns at once.
  bool play(std::int32_t from);
  // Stops and rewinds; the file stays open.
  bool stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lilan::platform
