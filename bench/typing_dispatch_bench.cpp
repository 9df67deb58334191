// How often window events are dispatched while a text is typed into a label: a 5 ms timer
// stands for the window's events, and the gaps between its ticks are measured while
// type_text_into_control types a 40-piece text with its default pause.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "app/typing_effect.h"
#include "platform/runtime/form_runtime.h"

namespace {

using namespace lilan::platform;

constexpr std::int32_t kWindow = 0x52000001;
constexpr std::int32_t kLabel = 0x101;

constexpr std::array kControls{
    ControlDescription{.id = kLabel, .type = ControlType::SkinLabel, .width = 300, .height = 40}};
constexpr std::array kWindows{
    WindowDescription{.id = kWindow, .width = 313, .height = 295, .controls = kControls}};

}  // namespace

int main() {
  runtime_initialise(kWindows);
  load_start_window(kWindow);

  QElapsedTimer clock;
  std::vector<qint64> ticks;
  QTimer events;
  events.setTimerType(Qt::PreciseTimer);
  QObject::connect(&events, &QTimer::timeout, [&] { ticks.push_back(clock.nsecsElapsed()); });
  clock.start();
  events.start(5);

  const lilan::GbkText text(40, 'a');
  lilan::type_text_into_control(kWindow, kLabel, text);
  events.stop();

  std::vector<double> gaps;
  for (std::size_t i = 1; i < ticks.size(); ++i) gaps.push_back((ticks[i] - ticks[i - 1]) / 1e6);
  std::sort(gaps.begin(), gaps.end());
  if (gaps.empty()) return 1;
  std::printf("typing took %.0f ms, %zu event dispatches\n", clock.nsecsElapsed() / 1e6,
              ticks.size());
  std::printf("gap between dispatches: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
              gaps[gaps.size() / 2], gaps[gaps.size() * 99 / 100], gaps.back());
  unload_window(kWindow);
  return gaps.back() <= 100.0 ? 0 : 1;
}
