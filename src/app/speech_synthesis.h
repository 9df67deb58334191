// Speech synthesis of the chat robot's answer: the request to the synthesis service, the
// encoding of its text, and the reply audio file the voice turn then plays.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

inline constexpr std::int32_t REPLY_NUMBER_MIN = 1000;
inline constexpr std::int32_t REPLY_NUMBER_MAX = 2000;

inline constexpr std::int32_t TTS_DEFAULT_SPEED = 5;
inline constexpr std::int32_t TTS_DEFAULT_PITCH = 5;
inline constexpr std::int32_t TTS_DEFAULT_VOLUME = 5;
inline constexpr std::int32_t TTS_DEFAULT_PERSON = 0;
inline constexpr std::int32_t TTS_REPLY_SPEED = 5;
inline constexpr std::int32_t TTS_REPLY_PITCH = 5;
inline constexpr std::int32_t TTS_REPLY_VOLUME = 9;
inline constexpr std::int32_t TTS_REPLY_PERSON = 3;
inline constexpr std::int32_t TTS_PARAM_MAX = 9;
inline constexpr std::int32_t TTS_TEXT_LIMIT = 1024;
// Returned as their 4 little-endian bytes in place of audio.
inline constexpr std::int32_t TTS_RESULT_BAD_PARAMETER = 505;
inline constexpr std::int32_t TTS_RESULT_TEXT_TOO_LONG = 504;

inline constexpr std::string_view TTS_ERROR_MARKER = "\"err_no\"";
inline constexpr std::string_view TTS_ERROR_TEXT_START = "\",\"err_no\":";
inline constexpr std::string_view TTS_ERROR_TEXT_END = "}";

// "D:\" + the number + ".mp3".
GbkText reply_audio_path(std::int32_t number);

// Asks for the previous reply file to go, fetches a token, synthesises the answer, draws the
// next reply_audio_number and saves whatever came back as that number's reply file.
void synthesise_reply(const GbkText& answer);

// The audio, an error text's bytes, one of the two result codes, or the empty ByteSet when
// the request failed. Omitted numbers take their defaults (5, 5, 5, 0).
ByteSet synthesise_speech(const GbkText& token, const GbkText& text,
                          OptionalArg<std::int32_t> speed = {},
                          OptionalArg<std::int32_t> pitch = {},
                          OptionalArg<std::int32_t> volume = {},
                          OptionalArg<std::int32_t> voice = {});

// Every byte of the text's UTF-8 form as "%" and two upper-case hex digits; "" when the text
// is empty or not valid GBK.
GbkText url_encode_utf8(const GbkText& text);

// Deletes the file if it can; nothing is reported.
void remove_file(const GbkText& path);

}  // namespace lilan
