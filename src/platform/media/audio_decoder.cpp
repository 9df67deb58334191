/*
 * Picks a decoder by the file's lowercased extension and opens the file once, read-only, handing
 * that descriptor to the MP3 or WAV decoder.
 */
#include "platform/media/audio_decoder.h"

#include <fcntl.h>

#include <string>

#include "platform/ascii_text.h"
#include "platform/media/mp3_decoder.h"
#include "platform/media/wav_decoder.h"

namespace lilan::platform {

std::unique_ptr<AudioDecoder> open_audio_decoder(const std::filesystem::path& file) {
  const std::string extension = ascii_lowercase(file.extension().string());
  // Rejected before opening, so another extension never touches the file.
  if (extension != ".mp3" && extension != ".wav") return nullptr;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return nullptr;
  if (extension == ".mp3") return open_mp3_decoder(std::move(fd));
  return open_wav_decoder(std::move(fd));
}

}  // namespace lilan::platform
