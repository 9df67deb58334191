#include "support/audio_samples.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lilan::test {

double best_correlation(const Samples& reference, const Samples& recording) {
  const std::size_t n = reference.size();
  if (n == 0 || recording.size() < n) return 0;
  std::vector<float> ref(reference.begin(), reference.end());
  std::vector<float> rec(recording.begin(), recording.end());
  double ref_energy = 0;
  for (float v : ref) ref_energy += double{v} * v;
  // The recording's energy under the reference at each offset, kept as a running sum.
  double window_energy = 0;
  for (std::size_t i = 0; i < n; ++i) window_energy += double{rec[i]} * rec[i];
  double best = 0;
  for (std::size_t offset = 0; offset + n <= rec.size(); ++offset) {
    if (offset > 0) {
      window_energy += double{rec[offset + n - 1]} * rec[offset + n - 1] -
                       double{rec[offset - 1]} * rec[offset - 1];
    }
    float dot = 0;
    const float* window = rec.data() + offset;
    for (std::size_t i = 0; i < n; ++i) dot += ref[i] * window[i];
    if (window_energy > 0 && ref_energy > 0) {
      best = std::max(best, dot / std::sqrt(ref_energy * window_energy));
    }
  }
  return best;
}

double piecewise_correlation(const Samples& reference, const Samples& recording,
                             std::size_t pieces) {
  const std::size_t size = pieces == 0 ? 0 : reference.size() / pieces;
  if (size == 0 || recording.size() < reference.size()) return 0;
  // A part is looked for only from where it would start with no silence slipped in before it,
  // over as much room as the whole reference has, which keeps the search as cheap as one
  // best_correlation.
  const std::size_t room = recording.size() - reference.size();
  std::vector<double> scores;
  for (std::size_t i = 0; i < pieces; ++i) {
    const auto part = reference.begin() + static_cast<std::ptrdiff_t>(i * size);
    const auto from = recording.begin() + static_cast<std::ptrdiff_t>(i * size);
    const auto to = from + static_cast<std::ptrdiff_t>(size + room);
    scores.push_back(best_correlation(Samples(part, part + static_cast<std::ptrdiff_t>(size)),
                                      Samples(from, to)));
  }
  std::sort(scores.begin(), scores.end());
  return scores[pieces / 2];
}

Samples trimmed(const Samples& samples) {
  const auto loud = [](std::int16_t v) { return v > 300 || v < -300; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return first < last ? Samples(first, last) : Samples{};
}

double loudness(const Samples& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const double v : samples) sum += v * v;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace lilan::test
