// The JSON document on the token road, one engine's memory, and runaway patterns.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "platform/com_init.h"
#include "script/json_document.h"
#include "script/regex_matcher.h"

namespace lilan {
namespace {

// A token reply of the speech service's shape, 300 bytes.
std::string token_reply() {
  std::string reply =
      R"({"access_token":"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1485516651.282335-8574074",)"
      R"("session_key":"9mzdDZXu3dENdFZQurfg0Vz8slgSgvvOAUebNFzyzcpQ5EnbxbF+hfG9DQkpUVQdh4p6HbQcAiz5RmuBAja1JJGgIdJI",)"
      R"("scope":"public audio_voice_assistant_get","refresh_token":"25.5acf5c4d9fdfdb",)"
      R"("expires_in":2592000,"session_secret":"121fe91236ef88ab24b2a7d2b6a1c")";
  reply.resize(299, ' ');
  return reply + "}";
}

void BM_TokenRead(benchmark::State& state) {
  const std::string reply = token_reply();
  for (auto _ : state) {
    JsonDocument document;
    document.init();
    document.parse(reply);
    benchmark::DoNotOptimize(document.get_text("access_token"));
  }
}
BENCHMARK(BM_TokenRead)->Unit(benchmark::kMicrosecond)->Repetitions(9);

// Heap bytes held by one document with its engine, prelude and parsed reply.
void BM_EngineMemory(benchmark::State& state) {
  const std::string reply = token_reply();
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    {
      JsonDocument document;
      document.init();
      document.parse(reply);
      held = mallinfo2().uordblks - before;
    }
  }
  state.counters["engine_KiB"] = static_cast<double>(held) / 1024.0;
}
BENCHMARK(BM_EngineMemory)->Unit(benchmark::kMicrosecond)->Iterations(20);

// Times a runaway pattern over a text it almost matches; the search must fail, not match.
void time_runaway_pattern(benchmark::State& state, const std::string& text,
                          const GbkText& pattern = "(a+)+$") {
  RegexMatcher matcher;
  matcher.init();
  bool matched = false;
  for (auto _ : state) {
    matched = matcher.execute(pattern, text);
  }
  if (matched) {
    state.SkipWithError("the runaway pattern was not stopped");
  }
}

// One long near-match: the match limit ends the search.
void BM_RunawayPattern(benchmark::State& state) {
  time_runaway_pattern(state, std::string(static_cast<std::size_t>(state.range(0)), 'a') + "!");
}
BENCHMARK(BM_RunawayPattern)->Arg(64)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Many near-matches in a row: each start position stays under the match limit, so only the
// count of the whole search's steps ends it.
void BM_RunawayPatternOverNearMatches(benchmark::State& state) {
  std::string text;
  for (std::int64_t block = 0; block < state.range(0); ++block) text += std::string(18, 'a') + "!";
  time_runaway_pattern(state, text);
}
BENCHMARK(BM_RunawayPatternOverNearMatches)
    ->Arg(50)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A backreference compares a whole group in one step: only the time limit ends this search.
void BM_RunawayBackreference(benchmark::State& state) {
  time_runaway_pattern(state, std::string(static_cast<std::size_t>(state.range(0)), 'a') + "!",
                       "^(a*)\\1*$");
}
BENCHMARK(BM_RunawayBackreference)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lilan

int main(int argc, char** argv) {
  lilan::win32::CoInitialize(nullptr);  // as the form runtime leaves the window's thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
