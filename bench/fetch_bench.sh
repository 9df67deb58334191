#!/usr/bin/env bash
# Times a request routine (fetch_wininet or fetch_winhttp) against curl on one 64 MiB body from
# a loopback server, side by side, and reports the routine's peak memory. Targets: at most 2x
# curl's time, peak memory under 3x the body.
# Usage: bench/fetch_bench.sh [wininet|winhttp] [build dir] [runs]
set -euo pipefail
routine=fetch_${1:-wininet}
build=${2:-build/normal}
runs=${3:-5}
mib=64
port_file=/tmp/fetch_bench_port.$$

"$build/bench/fetch_bench_server" "$mib" > "$port_file" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$port_file"' EXIT
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$port_file")/body"

now() { date +%s.%N; }
curl_times=()
ours_times=()
peak=0
for _ in $(seq "$runs"); do
  t0=$(now); curl -s -o /dev/null "$url"; t1=$(now)
  curl_times+=("$(awk "BEGIN {print $t1 - $t0}")")
  t0=$(now); out=$("$build/bench/${routine}_client" "$url"); t1=$(now)
  ours_times+=("$(awk "BEGIN {print $t1 - $t0}")")
  rss=$(sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' <<< "$out")
  [ "$rss" -gt "$peak" ] && peak=$rss
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
curl_median=$(median "${curl_times[@]}")
ours_median=$(median "${ours_times[@]}")
ratio=$(awk "BEGIN {print $ours_median / $curl_median}")
body_kib=$((mib * 1024))
printf 'curl median:          %.3f s\n' "$curl_median"
printf '%-21s %.3f s  (%.2fx curl; target <= 2x)\n' "$routine median:" "$ours_median" "$ratio"
printf 'peak memory:          %d KiB  (%.2fx the body; target < 3x)\n' "$peak" \
  "$(awk "BEGIN {print $peak / $body_kib}")"
