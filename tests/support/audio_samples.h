// Sound for audio tests: speech made at test time and files read back as samples (see
// sound/sound_files.h), and how well a recording matches what was played.
#pragma once

#include <cstddef>

#include "sound/sound_files.h"

namespace lilan::test {

using tools::convert_sound;
using tools::make_speech;
using tools::read_raw_samples;
using tools::read_wav_samples;
using tools::Samples;

// The best normalised cross-correlation of the reference against the recording at any offset
// of the reference inside the recording: 1 for an exact (scaled) copy, near 0 for unrelated
// sound. The recording may be longer and hold silence before and after.
double best_correlation(const Samples& reference, const Samples& recording);

// The reference cut into `pieces` equal parts, each placed where it fits the recording best:
// the median of their correlations. A moment of silence that a loaded machine slips into the
// playback shifts the parts after it, which the whole reference at one offset would count
// against the sound.
double piecewise_correlation(const Samples& reference, const Samples& recording,
                             std::size_t pieces);

// The samples without the near-silence before and after the sound (an MP3 decoder adds some),
// so that a reference fits inside a recording that starts soon before it.
Samples trimmed(const Samples& samples);

// Root mean square of the samples.
double loudness(const Samples& samples);

}  // namespace lilan::test
