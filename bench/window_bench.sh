#!/usr/bin/env bash
# The window's figures on the offscreen platform:
#   start   - from process start to the main window shown, median of N runs
#   idle    - CPU used by the running program with its window open over 10 s (the 200 ms
#             timer ticking, dictation off because the input device does not exist)
#   typing  - the gaps between window-event dispatches while text is typed
# Usage: bench/window_bench.sh [build/normal] [runs]
set -euo pipefail
build=${1:-build/normal}
runs=${2:-21}
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work XDG_RUNTIME_DIR=$work
export LILAN_VOICE_SETTINGS=$work/settings.ini
printf 'audio_input_device = lilan-no-such-device\ndrive_d_directory = %s\n' "$work" \
  > "$LILAN_VOICE_SETTINGS"

times=()
cpu=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  shown=$(/usr/bin/time -f '%U %S' -o "$work/cpu" "$build/bench/startup_probe" 2>/dev/null)
  times+=($(( (shown - start) / 1000 )))
  cpu+=($(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu"))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
printf 'start to window shown: median %d.%03d ms, fastest %d.%03d ms, slowest %d.%03d ms (%d runs)\n' \
  $((median / 1000)) $((median % 1000)) $((sorted[0] / 1000)) $((sorted[0] % 1000)) \
  $((sorted[-1] / 1000)) $((sorted[-1] % 1000)) "$runs"
# On a busy machine the wall time waits for cores; the CPU time the whole run used (start,
# window, close and exit) does not.
cpu_sorted=($(printf '%s\n' "${cpu[@]}" | sort -n))
printf 'CPU time of a whole run, start to exit: median %d ms\n' "${cpu_sorted[$(( runs / 2 ))]}"

"$build/lilan-voice" >/dev/null 2>&1 &
pid=$!
sleep 6  # past the start-up timer
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "idle with the window open: %.2f%% of one core over 10 s\n", 100 * t / hz / 10 }'
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

"$build/bench/typing_dispatch_bench"
