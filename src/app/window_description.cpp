/*
 * Describes the main window as constant data that load_main_window passes to the runtime: the
 * window's place and size, its two window events, and eleven control descriptions in stacking
 * order. Each control that has events points at one of the binding arrays below. A binding pairs
 * an event number with a handler in a wrapper that matches the handler's arguments: PlainHandler
 * takes none, PointerHandler two integers and TextHandler a text. The binding lists are per
 * control, and the three event numbers that are 0 each appear in a different list. Controls with
 * no events, the spare timer among them, run no code of their own.
 */
#include "app/window_description.h"

#include <array>

#include "app/startup.h"
#include "app/voice_turn.h"
#include "app/window_ids.h"

namespace lilan {
namespace {

using platform::ControlDescription;
using platform::ControlType;
using platform::EventBinding;
using platform::PlainHandler;
using platform::PointerHandler;
using platform::TextHandler;

// Creation sweeps leftover tray icons. The first activation adds the icon to the window's handle,
// so the icon is added only once the window has one.
constexpr std::array kWindowEvents{
    EventBinding{EVENT_WINDOW_CREATED, PlainHandler{handle_main_window_created}},
    EventBinding{EVENT_WINDOW_FIRST_ACTIVATED, PlainHandler{handle_main_window_first_activation}},
};
// The press starts recording and the release runs the rest of the turn, so a turn lasts from press
// to release. Both handlers ignore their two integer arguments.
constexpr std::array kTalkButtonEvents{
    EventBinding{EVENT_BUTTON_PRESSED, PointerHandler{handle_talk_button_press}},
    EventBinding{EVENT_BUTTON_RELEASED, PointerHandler{handle_talk_button_release}},
};
// Bound to the five-second startup timer, whose handler starts dictation and then destroys the
// timer, so this binding fires once.
constexpr std::array kStartupTimerEvents{
    EventBinding{EVENT_TIMER_TICK, PlainHandler{handle_startup_timer_tick}},
};
// Dictation phrases arrive here as text and are dropped by the empty body of
// handle_dictation_result.
constexpr std::array kSpeechRecognizerEvents{
    EventBinding{EVENT_SPEECH_RESULT, TextHandler{handle_dictation_result}},
};

// In the description's order: a later control lies over an earlier one, so the chat log
// covers the listening indicator until a turn moves it away.
constexpr std::array kControls{
    // 模拟打字
    ControlDescription{.id = CTRL_TYPING_LABEL,
                       .type = ControlType::SkinLabel,
                       .left = 0,
                       .top = 256,
                       .width = 312,
                       .height = 40,
                       .text = ""},
    // 图片框1: no picture, no border, animation on
    ControlDescription{.id = CTRL_LISTENING_PICTURE,
                       .type = ControlType::PictureBox,
                       .left = 72,
                       .top = 72,
                       .width = 152,
                       .height = 128,
                       .visible = false},
    // 按钮EX1
    ControlDescription{.id = CTRL_TALK_BUTTON,
                       .type = ControlType::SkinButton,
                       .left = 88,
                       .top = 216,
                       .width = 120,
                       .height = 40,
                       .text = TALK_CAPTION_IDLE,
                       .events = kTalkButtonEvents},
    // 时钟2: ticks for the whole run with nothing bound to it
    ControlDescription{.id = CTRL_SPARE_TIMER,
                       .type = ControlType::Timer,
                       .left = 280,
                       .top = 160,
                       .width = 32,
                       .height = 32,
                       .timer_period_ms = 200},
    // 录音1
    ControlDescription{.id = CTRL_RECORDER,
                       .type = ControlType::Recorder,
                       .left = 280,
                       .top = 128,
                       .width = 32,
                       .height = 32},
    // 时钟1
    ControlDescription{.id = CTRL_STARTUP_TIMER,
                       .type = ControlType::Timer,
                       .left = 280,
                       .top = 96,
                       .width = 32,
                       .height = 32,
                       .timer_period_ms = 5000,
                       .events = kStartupTimerEvents},
    // 标签EX1: hidden like the picture it goes with until the indicator is first shown
    ControlDescription{.id = CTRL_LISTENING_LABEL,
                       .type = ControlType::SkinLabel,
                       .left = 72,
                       .top = 40,
                       .width = 152,
                       .height = 32,
                       .text = LISTENING_LABEL_TEXT,
                       .visible = false},
    // 语音识别1
    ControlDescription{.id = CTRL_SPEECH_RECOGNIZER,
                       .type = ControlType::DictationControl,
                       .left = 280,
                       .top = 64,
                       .width = 32,
                       .height = 32,
                       .events = kSpeechRecognizerEvents},
    // 媒体播放1
    ControlDescription{.id = CTRL_MEDIA_PLAYER,
                       .type = ControlType::MediaPlayer,
                       .left = 280,
                       .top = 32,
                       .width = 32,
                       .height = 32},
    // 编辑框EX1
    ControlDescription{.id = CTRL_CHAT_LOG,
                       .type = ControlType::SkinEditBox,
                       .left = 24,
                       .top = 48,
                       .width = 248,
                       .height = 144},
    // 窗口EX1: the drawn caption strip with minimise, maximise and close
    ControlDescription{.id = CTRL_WINDOW_SKIN,
                       .type = ControlType::SkinWindowFrame,
                       .left = -40,
                       .top = 8,
                       .width = 48,
                       .height = 48},
};

}  // namespace

// 窗口: no caption text, no name.
const platform::WindowDescription WINDOW_DESCRIPTION{
    .id = WINDOW_MAIN,
    .left = 50,
    .top = 50,
    .width = 313,
    .height = 295,
    .caption = "",
    .visible = true,
    .events = kWindowEvents,
    .controls = kControls,
};

}  // namespace lilan
