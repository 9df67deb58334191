#!/usr/bin/env bash
# Times fetch_wininet against curl on one 64 MiB body from a loopback server, side by side,
# and reports fetch_wininet's peak memory. Targets: at most 2x curl's time, peak memory under
# 3x the body. Usage: bench/fetch_wininet_bench.sh [build dir] [runs]
set -euo pipefail
build=${1:-build/normal}
runs=${2:-5}
mib=64

"$build/bench/fetch_wininet_server" "$mib" > /tmp/fetch_wininet_bench_port.$$ &
server=$!
trap 'kill $server 2>/dev/null; rm -f /tmp/fetch_wininet_bench_port.$$' EXIT
for _ in $(seq 50); do [ -s /tmp/fetch_wininet_bench_port.$$ ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat /tmp/fetch_wininet_bench_port.$$)/body"

now() { date +%s.%N; }
curl_times=()
ours_times=()
peak=0
for _ in $(seq "$runs"); do
  t0=$(now); curl -s -o /dev/null "$url"; t1=$(now)
  curl_times+=("$(echo "$t1 - $t0" | bc -l)")
  t0=$(now); out=$("$build/bench/fetch_wininet_client" "$url"); t1=$(now)
  ours_times+=("$(echo "$t1 - $t0" | bc -l)")
  rss=$(sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' <<< "$out")
  [ "$rss" -gt "$peak" ] && peak=$rss
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
curl_median=$(median "${curl_times[@]}")
ours_median=$(median "${ours_times[@]}")
ratio=$(echo "$ours_median / $curl_median" | bc -l)
body_kib=$((mib * 1024))
printf 'curl median:          %.3f s\n' "$curl_median"
printf 'fetch_wininet median: %.3f s  (%.2fx curl; target <= 2x)\n' "$ours_median" "$ratio"
printf 'peak memory:          %d KiB  (%.2fx the body; target < 3x)\n' "$peak" \
  "$(echo "$peak / $body_kib" | bc -l)"
