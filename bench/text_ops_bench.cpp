// Throughput of the text operations over a large text of mixed ASCII and GBK characters.
// Every operation must stay linear; text_find is measured beside std::string_view::find on
// the same bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "text/text_ops.h"
#include "text/value_conversion.h"

namespace {

constexpr std::size_t kTextBytes = std::size_t{16} << 20;

// GBK characters, some with a second byte below 0x80 (丄 81 41, 乤 81 61) so that raw byte
// matches inside characters are common.
constexpr std::array<std::string_view, 8> kGbkChars = {
    "\xD6\xD0",  // 中
    "\xCE\xC4",  // 文
    "\xD3\xEF",  // 语
    "\xD2\xF4",  // 音
    "\x81\x41",  // 丄
    "\x81\x61",  // 乤
    "\xC4\xE3",  // 你
    "\xBA\xC3",  // 好
};
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";
// 10 bytes: "key: 中文值"
constexpr std::string_view kSought = "key: \xD6\xD0\xCE\xC4\xD6\xB5";

// Words of ASCII letters or GBK characters between spaces, full-width spaces, semicolons and
// line ends; the sought text stands only at the very end.
std::string make_text() {
  std::mt19937 random(12345);
  std::string text;
  text.reserve(kTextBytes + 64);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  while (text.size() < kTextBytes - kSought.size() - 2) {
    const auto length = 1 + pick(6);
    if (pick(2) == 0) {
      for (std::size_t i = 0; i < length; ++i) {
        const char base = pick(4) == 0 ? 'A' : 'a';
        text.push_back(static_cast<char>(base + pick(26)));
      }
    } else {
      for (std::size_t i = 0; i < length; ++i) text.append(kGbkChars[pick(kGbkChars.size())]);
    }
    switch (pick(16)) {
      case 0:
        text.append(kFullWidthSpace);
        break;
      case 1:
        text.push_back(';');
        break;
      case 2:
        text.append("\r\n");
        break;
      default:
        text.push_back(' ');
    }
  }
  text.append(kSought);
  text.append("  ");
  return text;
}

const std::string& mixed_text() {
  static const std::string text = make_text();
  return text;
}

void count_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(mixed_text().size()));
}

void BM_StringViewFind(benchmark::State& state) {
  const std::string_view text = mixed_text();
  for (auto _ : state) benchmark::DoNotOptimize(text.find(kSought));
  count_bytes(state);
}
BENCHMARK(BM_StringViewFind);

void BM_TextFind(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lilan::text_find(mixed_text(), kSought));
  count_bytes(state);
}
BENCHMARK(BM_TextFind);

void BM_TextFindIgnoringCase(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(lilan::text_find(mixed_text(), kSought, 1, true));
  }
  count_bytes(state);
}
BENCHMARK(BM_TextFindIgnoringCase);

// A sought text that occurs all over the text, so every match is noted.
void BM_TextFindLast(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lilan::text_find_last(mixed_text(), ";"));
  count_bytes(state);
}
BENCHMARK(BM_TextFindLast);

void BM_TextReplace(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lilan::text_replace(mixed_text(), ";", ", "));
  count_bytes(state);
}
BENCHMARK(BM_TextReplace);

void BM_TextReplaceIgnoringCase(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(lilan::text_replace(mixed_text(), "ab", "X", {}, false));
  }
  count_bytes(state);
}
BENCHMARK(BM_TextReplaceIgnoringCase);

void BM_TextSplit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lilan::text_split(mixed_text(), "\r\n"));
  count_bytes(state);
}
BENCHMARK(BM_TextSplit);

void BM_TextTrim(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lilan::text_trim(mixed_text()));
  count_bytes(state);
}
BENCHMARK(BM_TextTrim);

void BM_TextRemoveSpaces(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lilan::text_remove_spaces(mixed_text()));
  count_bytes(state);
}
BENCHMARK(BM_TextRemoveSpaces);

// A received body taken as text, as the WinHttp routine does with every body: each pass makes
// a new text, so this is what the step costs when the memory handed out is fresh.
void BM_BodyToText(benchmark::State& state) {
  const lilan::ByteSet body(static_cast<std::size_t>(state.range(0)) << 20, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(lilan::value_to_text(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_BodyToText)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
