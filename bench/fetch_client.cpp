// Fetches one URL with a request routine, as bench/fetch_bench.sh runs it beside curl.
//   fetch_client wininet|wininet_b|winhttp URL [CA file] [count]
// With count 1 (the default) it prints the body size, the seconds taken, the peak resident
// memory in KiB and, for winhttp, the size of the body text it returns besides the bytes.
// With a larger count it fetches the URL that many times in a row and prints the median and
// the 99th percentile of one call in milliseconds.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"
#include "web/fetch_wininet_b.h"

namespace {

struct Fetched {
  std::size_t bytes = 0;
  std::size_t text_bytes = 0;
};

Fetched fetch(std::string_view routine, const std::string& url) {
  if (routine == "wininet") return {lilan::fetch_wininet({.url = url}).size()};
  if (routine == "wininet_b") return {lilan::fetch_wininet_b({.url = url}).size()};
  lilan::ByteSet bytes;
  const lilan::GbkText text = lilan::fetch_winhttp({.url = url, .response_bytes = &bytes});
  return {bytes.size(), text.size()};
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s wininet|wininet_b|winhttp URL [CA file] [count]\n", argv[0]);
    return 2;
  }
  const std::string_view routine = argv[1];
  const std::string url = argv[2];
  if (argc > 3) lilan::platform::platform_config().tls_ca_file = argv[3];
  const int count = argc > 4 ? std::atoi(argv[4]) : 1;
  using Clock = std::chrono::steady_clock;

  if (count <= 1) {
    const auto start = Clock::now();
    const Fetched got = fetch(routine, url);
    const std::chrono::duration<double> taken = Clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bytes=%zu text_bytes=%zu seconds=%.3f maxrss_kib=%ld\n", got.bytes, got.text_bytes,
                taken.count(), usage.ru_maxrss);
    return got.bytes == 0 ? 1 : 0;
  }
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (fetch(routine, url).bytes == 0) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("median_ms=%.3f p99_ms=%.3f\n", percentile(ms, 0.5), percentile(ms, 0.99));
  return 0;
}
