#!/usr/bin/env bash
# Measures VORN's performance figures side by side in one run (the README's
# "Performance" section): start-up against a minimal Qt window, graph paints
# at 1920 x 1080 and 3840 x 2160, page switches, a report page to PDF, vorn-cli
# over 10,000 files against cat, peak memory. Each part says the machine's load.
# Usage: scripts/measure-performance.sh [BUILD_DIR]   (needs xvfb, xdotool, hyperfine)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
for tool in Xvfb xdotool hyperfine; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install xvfb xdotool hyperfine" >&2; exit 1; }
done
work="$(mktemp -d)"
cleanup() {
  [ -n "${vorn_pid:-}" ] && kill "$vorn_pid" 2>/dev/null || true
  [ -n "${yardstick_pid:-}" ] && kill "$yardstick_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work" "${runtime:-}"
}
trap cleanup EXIT
for n in $(seq 140 240); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 0.5
# The session's runtime folder (where VORN keeps its one-copy lock) is in
# memory on a desktop, as /run/user/UID is: the same here where possible.
runtime="$(mktemp -d /dev/shm/vorn-runtime.XXXXXX 2>/dev/null || mktemp -d "$work/runtime.XXXXXX")"
chmod 700 "$runtime"
export DISPLAY="$display" XDG_RUNTIME_DIR="$runtime"
unset QT_QPA_PLATFORM
cd "$work"

load() { echo "(load average: $(cut -d' ' -f1-3 /proc/loadavg))"; }

echo "## Start-up to the main window's first paint (1920 x 1080 Xvfb) $(load)"
hyperfine --warmup 3 --runs 20 --export-markdown "$work/startup.md" \
  --command-name vorn "env VORN_QUIT_AFTER_FIRST_PAINT=1 $build/vorn" \
  --command-name "minimal Qt window" "env VORN_QUIT_AFTER_FIRST_PAINT=1 $build/bench/vorn_minimal_window" \
  --command-name "minimal Qt window with a line of text" \
  "env VORN_QUIT_AFTER_FIRST_PAINT=1 $build/bench/vorn_minimal_window --text" >/dev/null
cat "$work/startup.md"
# hyperfine runs each command all its times in a row, so a machine that
# slows down or speeds up over the run moves the ratio; started in turn, the
# three meet the same conditions. Each round starts them in another order, so
# that none is always the one after the same other, and the first rounds,
# while the new display and the caches settle, are not counted. Beside the
# ratio of the medians, the median of each round's own ratio.
programs=(vorn bench/vorn_minimal_window bench/vorn_minimal_window)
options=("" "" --text)
warmup=5
for round in $(seq -$warmup 59); do
  for step in 0 1 2; do
    i=$(( (round + warmup + step) % 3 ))
    begin=${EPOCHREALTIME/[.,]/}
    VORN_QUIT_AFTER_FIRST_PAINT=1 "$build/${programs[$i]}" ${options[$i]:+"${options[$i]}"} >/dev/null 2>&1
    [ "$round" -ge 0 ] && echo "$i $round $((${EPOCHREALTIME/[.,]/} - begin))" >>"$work/starts.txt"
  done
done
echo
echo "Started in turn, 60 rounds of the three in a changing order after $warmup not counted (medians):"
sort -k1,1n -k3,3n "$work/starts.txt" | LC_ALL=C awk '
  { times[$1, ++count[$1]] = $3 / 1000 }
  END {
    split("vorn|minimal Qt window|minimal Qt window with a line of text", names, "|")
    for (i = 0; i < 3; ++i) {
      n = count[i]
      median[i] = (times[i, int((n + 1) / 2)] + times[i, int(n / 2) + 1]) / 2
      printf "  %-40s %6.1f ms\n", names[i + 1], median[i]
    }
    printf "  vorn / the window with a line of text: %.2f x\n", median[0] / median[2]
  }'
LC_ALL=C awk '$1 != 1 { t[$1, $2] = $3 } END { for (key in t) { split(key, k, SUBSEP); if (k[1] == 0) print t[0, k[2]] / t[2, k[2]] } }' \
  "$work/starts.txt" | sort -n | LC_ALL=C awk '
  { ratio[++n] = $1 }
  END {
    printf "  the same, median of the rounds own ratios: %.2f x (quartiles %.2f and %.2f)\n",
      (ratio[int((n + 1) / 2)] + ratio[int(n / 2) + 1]) / 2, ratio[int(n / 4) + 1], ratio[int(3 * n / 4)]
  }'

echo
echo "## Graph page paints and one report page (Google Benchmark, medians of 10) $(load)"
for bench in vorn_graphs_bench vorn_report_bench vorn_bench; do
  QT_QPA_PLATFORM=offscreen "$build/bench/$bench" --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep '_median'
done

echo
echo "## Page switches in the main window on the Xvfb display, three comparison files (medians of 10) $(load)"
QT_QPA_PLATFORM=xcb "$build/bench/vorn_page_switch_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep '_median'

echo
echo "## vorn-cli score over 10,000 files against cat $(load)"
mkdir files
"$build/vorn-cli" sample files >/dev/null
for i in $(seq -w 0 9999); do cp files/Avery.VRN "files/p$i.VRN"; done
rm files/[A-Z]*.VRN
hyperfine --warmup 2 --runs 10 --export-markdown "$work/cli.md" \
  --command-name cat "cat files/*.VRN > /dev/null" \
  --command-name "vorn-cli score" "$build/vorn-cli score files/*.VRN > /dev/null" >/dev/null
cat "$work/cli.md"

echo
echo "## Peak memory of the running program $(load)"
peak() { grep VmHWM "/proc/${1:-$vorn_pid}/status" | awk '{print $2 / 1024 " MB"}'; }
mkdir samples
"$build/vorn-cli" sample samples >/dev/null
# The yardstick: the minimal window with a line of text, then after opening
# VORN's own file dialog in the same folder three times, as Import does below.
"$build/bench/vorn_minimal_window" --text --file-dialog "$PWD/samples" >yardstick.out 2>/dev/null &
yardstick_pid=$!
sleep 2
echo "minimal Qt window with a line of text: $(peak "$yardstick_pid") peak resident"
for _ in $(seq 100); do grep -q "dialogs shown" yardstick.out && break; sleep 0.2; done
echo "the same after the file dialog three times: $(peak "$yardstick_pid") peak resident"
kill "$yardstick_pid"
yardstick_pid=""
"$build/vorn" samples/Avery.VRN >/dev/null 2>&1 &
vorn_pid=$!
window="$(xdotool search --sync --onlyvisible --name 'VORN v2.0' | head -n 1)"
sleep 2
# The tool bar's page buttons, then the graph page's Import button on a
# 1920 x 1080 screen, and in its dialog the file's full name.
for x in 137 162 187; do xdotool mousemove --window "$window" "$x" 34 click 1; sleep 0.5; done
echo "after the four pages: $(peak) peak resident"
for other in Brook Carter Dale; do
  xdotool mousemove 1864 328 click 1
  sleep 1.5
  xdotool type --delay 5 "$PWD/samples/$other.VRN"
  xdotool key Return
  sleep 1.5
done
echo "after importing three comparison files on the graph page: $(peak) peak resident"
for x in 112 137 162 187; do xdotool mousemove --window "$window" "$x" 34 click 1; sleep 0.5; done
echo "after the four pages again, with the three comparison files: $(peak) peak resident"
kill "$vorn_pid"
vorn_pid=""
