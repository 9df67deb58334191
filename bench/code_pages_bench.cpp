// GBK to UTF-8 and back over 16 MiB of Chinese text; the target is 50 MiB/s each way. Then the
// search of a page's first KiB for the charset it declares, which picks the page's code page.
#include <benchmark/benchmark.h>

#include <string>

#include "web/code_page_wininet.h"
#include "web/code_page_wininet_b.h"
#include "web/declared_charset.h"

namespace {

// Times GBK-to-UTF-8 and UTF-8-to-GBK conversion over about 16 MiB made by repeating one
// paragraph, then the charset search through a 1 KiB page. Each conversion input is built once,
// outside the timed loop, and the bytes processed per pass give the throughput. The search is
// checked only after its loop, so the check is not timed.
constexpr std::size_t kTextBytes = 16 << 20;

// A paragraph of ordinary Chinese prose with its punctuation, in UTF-8.
constexpr std::string_view kParagraph =
    "\xE7\xA0\xBE\xE5\xB2\x9A\xE8\xAF\xAD\xE9\x9F\xB3\xE6\x9C\xBA\xE5\x99\xA8\xE4\xBA\xBA\xEF"
    "\xBC\x8C\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x81\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0"
    "\x94\xE5\xBE\x88\xE5\xA5\xBD\xEF\xBC\x8C\xE6\x88\x91\xE4\xBB\xAC\xE4\xB8\x80\xE8\xB5\xB7"
    "\xE5\x8E\xBB\xE5\x85\xAC\xE5\x9B\xAD\xE6\x95\xA3\xE6\xAD\xA5\xE5\x90\xA7\xE3\x80\x82";
// 砾岚语音机器人，你好！今天天气很好，我们一起去公园散步吧。

std::string repeated_to(std::string_view paragraph, std::size_t size) {
  std::string text;
  text.reserve(size + paragraph.size());
  while (text.size() + paragraph.size() <= size) text += paragraph;
  return text;
}

void BM_GbkTextToUtf8(benchmark::State& state) {
  // The GBK input comes from converting the UTF-8 paragraph before repeating it, so no double-byte
  // character is split where copies meet.
  const lilan::GbkText gbk =
      repeated_to(lilan::utf8_text_to_gbk(lilan::GbkText(kParagraph)), kTextBytes);
  for (auto _ : state) benchmark::DoNotOptimize(lilan::gbk_text_to_utf8(gbk));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gbk.size()));
}
BENCHMARK(BM_GbkTextToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8TextToGbk(benchmark::State& state) {
  const lilan::GbkText utf8 = repeated_to(kParagraph, kTextBytes);
  for (auto _ : state) benchmark::DoNotOptimize(lilan::utf8_text_to_gbk(utf8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8TextToGbk)->Unit(benchmark::kMillisecond);

std::string html_kib() {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh\">\n<head>\n<title>page</title>\n"
      "<link rel=\"stylesheet\" href=\"/static/site.css\">\n";
  // The script lines push the meta tag past byte 900, so the search must scan most of the page
  // before it finds the charset.
  while (html.size() < 900) {
    html += "<script src=\"/static/part.js\" async></script>\n";
  }
  html += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
  // Pads the page with spaces to exactly 1024 bytes.
  html.resize(1024, ' ');
  return html;
}

void BM_CharsetSearch(benchmark::State& state) {
  const std::string html = html_kib();
  lilan::RegexMatcher matcher;
  matcher.init();
  for (auto _ : state) {
    matcher.execute(lilan::GbkText(lilan::META_CHARSET_PATTERN), html);
    benchmark::DoNotOptimize(matcher.submatch_text(1, 1));
  }
  if (matcher.submatch_text(1, 1) != "utf-8") {
    state.SkipWithError("charset not found");
  }
}
BENCHMARK(BM_CharsetSearch)->Unit(benchmark::kMicrosecond)->Repetitions(9);

}  // namespace

BENCHMARK_MAIN();
