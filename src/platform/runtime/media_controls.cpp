/*
 * Each entry point finds a loaded window's control by id and forwards the call to that control's
 * media component. A missing window, a missing control, or a control of another kind, whose
 * component member is empty, gives false without calling anything. Dictation phrases cross from
 * the dictation thread to the application's thread through a queued invocation.
 */
#include "platform/runtime/media_controls.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_window.h"

namespace lilan::platform {
namespace {

// The member pointer picks which component to return. For example, passing &FormControl::player
// for a recorder control returns nullptr, because that control's player member is empty.
template <typename Component>
Component* component(std::int32_t window, std::int32_t control,
                     std::unique_ptr<Component> FormControl::*member) {
  FormWindow* loaded = loaded_window(window);
  FormControl* found = loaded ? loaded->find(control) : nullptr;
  return found ? (found->*member).get() : nullptr;
}

}  // namespace

bool recorder_set_format(std::int32_t window, std::int32_t control, std::int32_t channels,
                         std::int32_t samples_per_second, std::int32_t bits_per_sample) {
  Recorder* recorder = component(window, control, &FormControl::recorder);
  return recorder && recorder->set_format(channels, samples_per_second, bits_per_sample);
}

bool recorder_start(std::int32_t window, std::int32_t control) {
  Recorder* recorder = component(window, control, &FormControl::recorder);
  return recorder && recorder->start();
}

bool recorder_stop(std::int32_t window, std::int32_t control) {
  Recorder* recorder = component(window, control, &FormControl::recorder);
  return recorder && recorder->stop();
}

bool recorder_save_wav(std::int32_t window, std::int32_t control, const GbkText& path,
                       bool overwrite) {
  Recorder* recorder = component(window, control, &FormControl::recorder);
  return recorder && recorder->save_wav(path, overwrite);
}

bool player_open(std::int32_t window, std::int32_t control, const GbkText& path) {
  MediaPlayer* player = component(window, control, &FormControl::player);
  return player && player->open(path);
}

bool player_play(std::int32_t window, std::int32_t control, std::int32_t from) {
  MediaPlayer* player = component(window, control, &FormControl::player);
  return player && player->play(from);
}

bool player_stop(std::int32_t window, std::int32_t control) {
  MediaPlayer* player = component(window, control, &FormControl::player);
  return player && player->stop();
}

bool start_dictation(std::int32_t window, std::int32_t control, std::int32_t language,
                     std::int32_t engine) {
  DictationControl* dictation = component(window, control, &FormControl::dictation);
  if (!dictation) return false;
  // Phrases arrive on the dictation thread and are handed to the window's thread as queued
  // events; one that arrives after its control has gone finds no handler and is dropped.
  return dictation->start(language, engine, [window, control](GbkText phrase) {
    // The call is queued on the application object rather than on a window widget, and the phrase
    // travels in the third slot of the event arguments.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, control, phrase = std::move(phrase)] {
          dispatch_event(window, control, EVENT_NUMBER_SPEECH_RESULT, {0, 0, phrase});
        },
        Qt::QueuedConnection);
  });
}

}  // namespace lilan::platform
