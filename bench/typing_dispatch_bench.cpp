// How long the window goes without dispatching events while a text is typed into a label with
// the default pause: max_gap_ms is the longest time between two runs of a zero-interval timer,
// which fires whenever events are dispatched. The label starts with the given number of bytes,
// since every piece rewrites the label's whole text.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/typing_effect.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"

namespace {

using namespace lilan;

constexpr std::int32_t kWindow = 0x54000101;
constexpr std::int32_t kLabel = 0x301;
constexpr std::array kControls{platform::ControlDescription{
    .id = kLabel, .type = platform::ControlType::SkinLabel, .width = 300, .height = 40}};
constexpr std::array kWindows{
    platform::WindowDescription{.id = kWindow, .width = 300, .height = 100, .controls = kControls}};

// 20 double-byte characters (GBK "砾岚" ten times): 20 pieces.
GbkText sentence() {
  GbkText text;
  for (int i = 0; i < 10; ++i) text += "\xC0\xF9\xE1\xB0";
  return text;
}

void BM_TypingDispatchGap(benchmark::State& state) {
  const GbkText text = sentence();
  const GbkText already(static_cast<std::size_t>(state.range(0)), 'x');
  qint64 worst_gap = 0;
  for (auto _ : state) {
    platform::control_set_property(kWindow, kLabel, platform::PROP_TEXT, already);
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      worst_gap = std::max(worst_gap, now - last);
      last = now;
    });
    clock.start();
    probe.start(0);
    benchmark::DoNotOptimize(type_text_into_control(kWindow, kLabel, text));
  }
  state.counters["max_gap_ms"] = static_cast<double>(worst_gap);
}
BENCHMARK(BM_TypingDispatchGap)
    ->Arg(0)
    ->Arg(1024)
    ->Arg(16 * 1024)
    ->Arg(64 * 1024)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::runtime_initialise(kWindows);
  platform::load_start_window(kWindow);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  platform::unload_window(kWindow);
  return 0;
}
