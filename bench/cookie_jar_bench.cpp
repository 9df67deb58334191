// One merge on a jar of 1,000 cookies; the target is under 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "web/cookie_jar.h"
#include "web/cookie_jar_b.h"
#include "web/cookie_jar_winhttp.h"

namespace {

// count items "cookie<i>=value<i>" from first on, joined by "; ".
std::string cookies(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    if (!text.empty()) text += "; ";
    text += "cookie" + std::to_string(i) + "=value" + std::to_string(i) + "-session-token";
  }
  return text;
}

template <lilan::GbkText (*Merge)(lilan::GbkText*, lilan::GbkText*)>
void BM_Merge(benchmark::State& state) {
  const std::string stored = cookies(0, 1000);
  // Half the received names are already in the jar.
  const auto received_count = static_cast<int>(state.range(0));
  const std::string received = cookies(1000 - received_count / 2, received_count);
  for (auto _ : state) {
    lilan::GbkText jar = stored;
    lilan::GbkText returned = received;
    benchmark::DoNotOptimize(Merge(&jar, &returned));
  }
}
BENCHMARK(BM_Merge<lilan::merge_cookies>)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge<lilan::merge_cookies_b>)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge<lilan::merge_cookies_winhttp>)
    ->Arg(20)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
