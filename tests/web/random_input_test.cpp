// Random bytes of every kind (invalid GBK, lone lead bytes, invalid UTF-8, odd-length UTF-16,
// NULs) fed to the routines that take outside input; the sanitizer build checks the reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "text/text_ops.h"
#include "web/code_page_winhttp.h"
#include "web/code_page_wininet.h"
#include "web/code_page_wininet_b.h"
#include "web/cookie_jar.h"
#include "web/cookie_jar_b.h"
#include "web/cookie_jar_winhttp.h"
#include "web/marker_texts.h"
#include "web/marker_texts_b.h"
#include "web/marker_texts_winhttp.h"
#include "web/url_parts.h"
#include "web/url_parts_b.h"

namespace lilan {
namespace {

using test::bytes_of;

constexpr int kStrings = 100'000;
constexpr std::uint32_t kFirstEngineState = 20261214;

class RandomBytes {
 public:
  explicit RandomBytes(std::uint32_t engine_state) : engine_(engine_state) {}

  std::string next() {
    // Mostly the bytes the routines look for, so that the random texts reach deep paths.
    static constexpr std::string_view kInteresting = "/:;=. ?#hHtTpPsS\"\xA1\xD2\xFD\xBA\xC5";
    std::string bytes(std::uniform_int_distribution<int>(0, 16)(engine_), '\0');
    for (char& byte : bytes) {
      const int kind = std::uniform_int_distribution<int>(0, 3)(engine_);
      byte = kind == 0 ? static_cast<char>(std::uniform_int_distribution<int>(0, 255)(engine_))
                       : kInteresting[std::uniform_int_distribution<std::size_t>(
                             0, kInteresting.size() - 1)(engine_)];
    }
    return bytes;
  }

 private:
  std::mt19937 engine_;
};

bool holds_ascii_capital(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80)
      ++i;  // the trail byte of a double-byte character may be any byte
    else if (c >= 'A' && c <= 'Z')
      return true;
  }
  return false;
}

// Each string goes to every family; the routines within a family take turns, so that the
// sanitizer build stays quick while every routine still sees tens of thousands of strings.
void feed_code_pages(const std::string& text, int turn) {
  const ByteSet bytes = bytes_of(text);
  switch (turn % 4) {
    case 0:
      EXPECT_EQ(text_to_utf16_bytes(text).size() % 2, 0U);
      utf16_bytes_to_text(bytes);
      break;
    case 1:
      EXPECT_EQ(utf8_text_to_gbk(text),
                utf8_bytes_to_gbk(bytes_of(text.substr(0, text.find('\0')))));
      break;
    case 2:
      utf16_to_multibyte(multibyte_to_utf16_b(gbk_text_to_utf8(text), turn % 3), turn % 5);
      break;
    default:
      utf16_to_multibyte_b(multibyte_to_utf16(text, 936), 65001);
      utf16_bytes_to_text_b(bytes);
      break;
  }
}

void feed_markers(const std::string& text, const std::string& left, const std::string& right,
                  int turn) {
  const std::int32_t start = turn % 30 - 3;
  GbkText between;
  switch (turn % 3) {
    case 0:
      between = text_between(text, left, right, start);
      header_value(text);
      break;
    case 1:
      between = text_between_b(text, left, right, start, true);
      header_value_b(text);
      break;
    default:
      between = text_between_winhttp(text, left, right, start, turn % 2 == 0);
      break;
  }
  EXPECT_LE(between.size(), text.size());
}

void feed_urls(const std::string& url, int turn) {
  const bool first_module = turn % 2 == 0;
  switch (turn % 3) {
    case 0: {
      const GbkText host = first_module ? url_host(url, turn % 4 == 0) : url_host_b(url, true);
      EXPECT_EQ(text_find(host, ":"), -1) << url;
      EXPECT_FALSE(holds_ascii_capital(host)) << url;
      break;
    }
    case 1:
      EXPECT_EQ((first_module ? url_path(url) : url_path_b(url)).substr(0, 1), "/") << url;
      break;
    default:
      first_module ? url_port(url) : url_port_b(url);
      break;
  }
}

void feed_merges(const std::string& jar_text, const std::string& received_text, int turn) {
  constexpr GbkText (*kMerges[])(GbkText*, GbkText*) = {merge_cookies, merge_cookies_b,
                                                        merge_cookies_winhttp};
  GbkText jar = jar_text;
  GbkText received = received_text;
  EXPECT_EQ(kMerges[turn % 3](&jar, &received), jar);
  EXPECT_EQ(text_remove_spaces(received), received);
}

void feed_random_strings(std::uint32_t engine_state, int count) {
  RandomBytes random(engine_state);
  for (int i = 0; i < count; ++i) {
    const std::string text = random.next();
    const std::string other = random.next();
    const std::string left(std::string_view(other).substr(0, other.size() / 3));
    const std::string right(std::string_view(other).substr(other.size() / 3, 2));
    feed_code_pages(text, i);
    feed_markers(text, left, right, i);
    feed_urls(text, i);
    feed_merges(text, other, i);
  }
}

// The routines share no state between threads, so the strings are dealt out to a few threads,
// each with its own fixed starting state, to keep the sanitizer build quick.
TEST(RandomInput, NoRoutineCrashesReadsPastItsInputOrLoops) {
  constexpr int kThreads = 4;
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(feed_random_strings, kFirstEngineState + t, kStrings / kThreads);
  }
}

}  // namespace
}  // namespace lilan
