// Plays an MP3 or PCM WAV file on the output device from a thread of its own.
// Called from one thread (the window's); only the playback runs elsewhere.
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
  // from -1 plays from the current position, any other value from that many milliseconds into
  // the file; returns at once. False when no file is open or the device cannot be opened.
  bool play(std::int32_t from);
  // Stops and rewinds; the file stays open. False when no file is open.
  bool stop();

  // Whether playback is running (any thread).
  bool playing() const;
  // Frames handed to the device since the player was made (any thread).
  std::uint64_t frames_played() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lilan::platform
