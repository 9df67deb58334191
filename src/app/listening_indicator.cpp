/*
 * Shows and hides the main window's listening indicator by setting properties on its picture
 * control and label; showing loads the animation into the picture and hiding clears it.
 */
#include "app/listening_indicator.h"

#include "app/listening_animation.h"
#include "app/window_ids.h"
#include "platform/runtime/controls.h"

namespace lilan {

using platform::control_set_property;

void show_listening_indicator() {
  control_set_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, platform::PROP_VISIBLE, true);
  control_set_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, platform::PROP_PICTURE,
                       LISTENING_ANIMATION);
  control_set_property(WINDOW_MAIN, CTRL_LISTENING_LABEL, platform::PROP_LABEL_VISIBLE, true);
}

void hide_listening_indicator() {
  control_set_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, platform::PROP_VISIBLE, false);
  // Setting an empty byte set replaces the animation, so the hidden picture holds none.
  control_set_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, platform::PROP_PICTURE, ByteSet{});
  control_set_property(WINDOW_MAIN, CTRL_LISTENING_LABEL, platform::PROP_LABEL_VISIBLE, false);
}

}  // namespace lilan
