#!/usr/bin/env bash
# Times fetch_wininet, fetch_wininet_b and fetch_winhttp against curl with nginx as the server,
# on 127.0.0.1 over http and https (a certificate made for the run), and reports peak memory.
#   1. one 64 MiB body, each client in turn, interleaved, RUNS times: median seconds and the
#      ratio to curl's (target: at most 1.3x), peak memory against the body (target: under
#      1.5x; fetch_winhttp also returns the body as text, a second copy shown apart).
#   2. 1,000 sequential GETs of a 300-byte file per routine, each on a new connection: median
#      and 99th percentile of one request, beside curl's --next chain with Connection: close.
# Usage: bench/fetch_bench.sh [build dir] [runs]
set -euo pipefail
build=${1:-build/normal}
runs=${2:-7}
small_count=1000
client="$build/bench/fetch_client"
[ -x "$client" ] || { echo "build $client first" >&2; exit 1; }

work=$(mktemp -d)
nginx_pid=
stop() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

chmod 755 "$work"  # the workers may run as another user
mkdir -p "$work/www" "$work/temp"
head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' 'x' > "$work/www/body"
head -c 300 /dev/zero | tr '\0' 's' > "$work/www/small"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for _ in $(seq 20); do
  http_port=$((20000 + RANDOM % 20000))
  https_port=$((http_port + 1))
  port_free "$http_port" && port_free "$https_port" && break
done
cat > "$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$http_port;
    listen 127.0.0.1:$https_port ssl;
    ssl_certificate $work/cert.pem;
    ssl_certificate_key $work/key.pem;
    root $work/www;
  }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$http_port/small" && break
  sleep 0.1
done

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
routines=(wininet wininet_b winhttp)
body_kib=$((64 * 1024))

for scheme in http https; do
  port=$http_port
  [ "$scheme" = https ] && port=$https_port
  url="$scheme://127.0.0.1:$port/body"
  declare -A times=() peak=() text=()
  times[curl]=""
  for r in "${routines[@]}"; do times[$r]=""; peak[$r]=0; text[$r]=0; done
  for _ in $(seq "$runs"); do
    t0=$(now); curl -s -o /dev/null --cacert "$work/cert.pem" "$url"; t1=$(now)
    times[curl]+=" $(awk "BEGIN {print $t1 - $t0}")"
    for r in "${routines[@]}"; do
      t0=$(now); out=$("$client" "$r" "$url" "$work/cert.pem"); t1=$(now)
      grep -q "bytes=$((body_kib * 1024)) " <<< "$out" || { echo "$r: $out" >&2; exit 1; }
      times[$r]+=" $(awk "BEGIN {print $t1 - $t0}")"
      rss=$(sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' <<< "$out")
      [ "$rss" -gt "${peak[$r]}" ] && peak[$r]=$rss
      text[$r]=$(( $(sed -n 's/.*text_bytes=\([0-9]*\).*/\1/p' <<< "$out") / 1024 ))
    done
  done
  # shellcheck disable=SC2086
  curl_median=$(median ${times[curl]})
  echo "== $scheme, 64 MiB body, $runs runs each, interleaved"
  printf '  %-10s median %.3f s\n' curl "$curl_median"
  for r in "${routines[@]}"; do
    # shellcheck disable=SC2086
    m=$(median ${times[$r]})
    printf '  %-10s median %.3f s (%.2fx curl; target <= 1.3x)  peak %d KiB = %.2fx the body' \
      "$r" "$m" "$(awk "BEGIN {print $m / $curl_median}")" "${peak[$r]}" \
      "$(awk "BEGIN {print ${peak[$r]} / $body_kib}")"
    if [ "${text[$r]}" -gt 0 ]; then
      printf ' (%.2fx without the %d KiB body text)' \
        "$(awk "BEGIN {print (${peak[$r]} - ${text[$r]}) / $body_kib}")" "${text[$r]}"
    fi
    echo
  done
done

echo "== http, $small_count sequential GETs of 300 bytes, a new connection each"
small="http://127.0.0.1:$http_port/small"
chain=()
for i in $(seq "$small_count"); do
  [ "$i" -gt 1 ] && chain+=(--next)
  chain+=(-s -o /dev/null -H "Connection: close" -w '%{time_total}\n' "$small")
done
curl "${chain[@]}" | sort -g | awk '{a[NR]=$1} END {
  printf "  %-10s median_ms=%.3f p99_ms=%.3f\n", "curl", a[int((NR+1)/2)] * 1000,
         a[int(0.99 * (NR - 1) + 1.5)] * 1000 }'
for r in "${routines[@]}"; do
  printf '  %-10s %s\n' "$r" "$("$client" "$r" "$small" "" "$small_count")"
done
