// The speech service's client for the recognition half of a voice turn: the OAuth token, the
// recognition request and the reading of its reply.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace lilan {

inline constexpr std::string_view SPEECH_CUID = "xxx";
// "D:\识别.mp3": PCM WAV data whatever the extension says.
inline constexpr std::string_view RECORDING_PATH = "D:\\\xCA\xB6\xB1\xF0.mp3";
inline constexpr std::string_view RECOGNITION_RESULT_START = "\"result\":[\"";

// What recognise_speech_file returns in place of a sentence.
// 填写的语音数据格式错误
inline constexpr std::string_view RECOGNITION_BAD_FORMAT_TEXT =
    "\xCC\xEE\xD0\xB4\xB5\xC4\xD3\xEF\xD2\xF4\xCA\xFD\xBE\xDD\xB8\xF1\xCA\xBD\xB4\xED\xCE\xF3";
// 填写的语种错误
inline constexpr std::string_view RECOGNITION_BAD_LANGUAGE_TEXT =
    "\xCC\xEE\xD0\xB4\xB5\xC4\xD3\xEF\xD6\xD6\xB4\xED\xCE\xF3";
// The texts of the service codes 3300 to 3304: 输入参数不正确, 识别错误, 验证失败,
// 语音服务器后端问题, 请求 GPS 过大，超过限额.
inline constexpr std::string_view RECOGNITION_ERROR_TEXTS[] = {
    "\xCA\xE4\xC8\xEB\xB2\xCE\xCA\xFD\xB2\xBB\xD5\xFD\xC8\xB7",
    "\xCA\xB6\xB1\xF0\xB4\xED\xCE\xF3",
    "\xD1\xE9\xD6\xA4\xCA\xA7\xB0\xDC",
    "\xD3\xEF\xD2\xF4\xB7\xFE\xCE\xF1\xC6\xF7\xBA\xF3\xB6\xCB\xCE\xCA\xCC\xE2",
    "\xC7\xEB\xC7\xF3 GPS \xB9\xFD\xB4\xF3\xA3\xAC\xB3\xAC\xB9\xFD\xCF\xDE\xB6\xEE",
};
inline constexpr int RECOGNITION_FIRST_ERROR_CODE = 3300;

// The recognised sentence of RECORDING_PATH, a recognition error text, or "".
GbkText recognise_recording();

// Checks the format and language ("zh" when omitted), posts the file to the recognition
// service and reads the reply: the text of a service code 3300 to 3304, else the first
// candidate of the result, else "".
GbkText recognise_speech_file(const GbkText& token, const GbkText& path, const GbkText& format,
                              OptionalArg<GbkText> language = {});

}  // namespace lilan
