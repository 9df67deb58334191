// The listening indicator: the animated picture 图片框1 and the label 标签EX1 together.
#pragma once

namespace lilan {

// Showing it again sets the picture anew; nothing else changes.
void show_listening_indicator();
void hide_listening_indicator();

}  // namespace lilan
