// The main window, its controls and their events by number, as the window description binds
// them, and the texts the window shows.
#pragma once

#include <cstdint>

namespace lilan {

inline constexpr std::int32_t WINDOW_MAIN = 0x52010001;

inline constexpr std::int32_t CTRL_TYPING_LABEL = 0x1601235F;       // 模拟打字
inline constexpr std::int32_t CTRL_LISTENING_PICTURE = 0x16012301;  // 图片框1
inline constexpr std::int32_t CTRL_TALK_BUTTON = 0x16012002;        // 按钮EX1
inline constexpr std::int32_t CTRL_SPARE_TIMER = 0x16011FFE;        // 时钟2
inline constexpr std::int32_t CTRL_RECORDER = 0x16011FF7;           // 录音1
inline constexpr std::int32_t CTRL_STARTUP_TIMER = 0x16011FCC;      // 时钟1
inline constexpr std::int32_t CTRL_LISTENING_LABEL = 0x16011FC8;    // 标签EX1
inline constexpr std::int32_t CTRL_SPEECH_RECOGNIZER = 0x16011FC4;  // 语音识别1
inline constexpr std::int32_t CTRL_MEDIA_PLAYER = 0x16011FA4;       // 媒体播放1
inline constexpr std::int32_t CTRL_CHAT_LOG = 0x16012303;           // 编辑框EX1
inline constexpr std::int32_t CTRL_WINDOW_SKIN = 0x16011FC3;        // 窗口EX1

inline constexpr std::int32_t EVENT_WINDOW_CREATED = 0;
inline constexpr std::int32_t EVENT_WINDOW_FIRST_ACTIVATED = 8;
inline constexpr std::int32_t EVENT_BUTTON_PRESSED = 4;
inline constexpr std::int32_t EVENT_BUTTON_RELEASED = 5;
inline constexpr std::int32_t EVENT_TIMER_TICK = 0;
inline constexpr std::int32_t EVENT_SPEECH_RESULT = 0;

// The talk button's stored caption, shown again after each turn.
inline constexpr char TALK_CAPTION_IDLE[] = "\xB0\xB4\xD7\xA1\xCA\xB6\xB1\xF0";  // 按住识别
inline constexpr char LISTENING_LABEL_TEXT[] = "\xCA\xB6\xB1\xF0\xD6\xD0";       // 识别中

}  // namespace lilan
