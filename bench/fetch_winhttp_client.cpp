// Fetches one URL with fetch_winhttp, as the timing script runs it beside curl; prints the
// body size, the seconds taken and the peak resident memory in KiB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "web/fetch_winhttp.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  const lilan::GbkText url = argv[1];
  lilan::ByteSet bytes;
  const auto start = std::chrono::steady_clock::now();
  lilan::fetch_winhttp({.url = url, .response_bytes = &bytes});
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("bytes=%zu seconds=%.3f maxrss_kib=%ld\n", bytes.size(), taken.count(),
              usage.ru_maxrss);
  return bytes.empty() ? 1 : 0;
}
