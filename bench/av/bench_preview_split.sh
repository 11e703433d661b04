#!/usr/bin/env bash
# Where the program's preview CPU goes: the canvas (libobs and its software GL) against the
# window (Qt Quick's render thread and the same GL), for each scenario.
#
# The program runs under its own virtual X server with the simulated cameras. After WARM_S
# seconds of start-up, the CPU of each of its threads (utime + stime, /proc/<pid>/task) is
# read over SPLIT_S seconds with the window shown; then its windows are unmapped, so Qt
# draws nothing while the canvas goes on, and the same is read over SPLIT_S seconds again.
# Each phase prints the process's cores, those of Mesa's llvmpipe threads, of Qt's render
# thread and of libobs's graphics thread, the canvas rate (the frame tap's fps_output
# reports, else the preview's count of arriving canvas frames) and, with the window shown, its swaps and the swaps that showed a new picture
# (the frame probe's 5 s summaries). The canvas row is what the window costs nothing of;
# the window's share is the difference.
#
#   bash bench/av/bench_preview_split.sh
#   SCENARIOS=gimbal-camera VN_VSYNC_DRIVEN=0 bash bench/av/bench_preview_split.sh
# Environment: BUILD (default build/default), SCENARIOS, WARM_S (15), SPLIT_S (10),
# KEEP_WORK=1; the program's own switches (VN_VSYNC_DRIVEN, VN_NO_AREA, ...) pass through.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/av/program_driver.sh

WARM_S=${WARM_S:-15}
SPLIT_S=${SPLIT_S:-10}
BUILD=${BUILD:-build/default}
PROGRAM=$(realpath "$BUILD/bin/vantrel-studio")
SCENARIOS=${SCENARIOS:-"gimbal-camera two-cameras"}
HZ=$(getconf CLK_TCK)

command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || bash scripts/install-deps.sh
[ -x "$PROGRAM" ] || { echo "missing $PROGRAM" >&2; exit 2; }
export TZ=UTC

work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] && echo "work folder: $work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# "name<TAB>ticks" for every thread of process $1.
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    printf '%s\t%s\n' "$(cat "$t/comm" 2>/dev/null)" "$(awk '{print $14 + $15}' "$t/stat" 2>/dev/null)"
  done
}

# Cores per thread group between the thread snapshots $1 and $2 taken $3 ms apart.
cores() {
  awk -F'\t' -v ms="$3" -v hz="$HZ" '
    NR == FNR { a[$1] += $2; next }
    { b[$1] += $2 }
    END {
      for (n in b) {
        d = b[n] - a[n]; all += d
        if (n ~ /^llvmpipe-/) gl += d
        else if (n == "QSGRenderThread") qsg += d
        else if (n ~ /^libobs: graphic/) obs += d
      }
      f = 1000 / hz / ms
      printf "%6.2f %9.2f %6.2f %8.2f", all * f, gl * f, qsg * f, obs * f
    }' "$1" "$2"
}

# The program's log lines written after line $2 of log $1: canvas fps (mean of the
# fps_output reports), swaps and new pictures per second (frame probe summaries).
rates() {
  tail -n +"$(($2 + 1))" "$1" | awk '
    /\[PerfStall\]/ && match($0, /fps_output=[0-9.]+/) { o += substr($0, RSTART + 11, RLENGTH - 11); no++ }
    /预览帧到达 CanvasPreviewItemMac/ && match($0, /" [0-9]+ 帧\/[0-9]+ms/) {
      split(substr($0, RSTART + 2, RLENGTH - 4), f, " 帧/"); af += f[1]; ams += f[2]
    }
    /\[FRAMEPROBE\] 5s n=/ {
      match($0, /n=[0-9]+/); n = substr($0, RSTART + 2, RLENGTH - 2)
      match($0, /nf0=[0-9]+/); z = substr($0, RSTART + 4, RLENGTH - 4)
      sw += n; nw += n - z; ns++
    }
    END {
      printf "%7.1f", no ? o / no : ams ? af * 1000 / ams : -1
      if (ns) printf " %8.1f %6.1f", sw / ns / 5, nw / ns / 5; else printf " %8s %6s", "-", "-"
    }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '%-14s %-7s %6s %9s %6s %8s %7s %8s %6s\n' scenario window cores llvmpipe qsg libobs canvas swaps/s new/s
for scenario in $SCENARIOS; do
  dir="$work/$scenario"
  program_home "$dir"
  program_driver 'if (d.ticks == 1) console.info("[bench] driver up")' >"$dir/driver.qml"
  program_start "$dir" "$PROGRAM" "$scenario"
  runner=$!
  pid=$(started_by "$runner" "$PROGRAM") || { echo "$scenario: the program did not start" >&2; exit 1; }
  display=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')
  xauth=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XAUTHORITY=//p')
  sleep "$WARM_S"
  log=$(ls -t "$dir/state/VANTREL STUDIO/Logs/"*.log | head -1)
  for phase in shown hidden; do
    if [ "$phase" = hidden ]; then
      for w in $(DISPLAY=$display XAUTHORITY=$xauth xdotool search --onlyvisible --name VANTREL); do
        DISPLAY=$display XAUTHORITY=$xauth xdotool windowunmap "$w"
      done
      sleep 3
    fi
    lines=$(wc -l <"$log")
    threads "$pid" >"$dir/a"
    t0=$(date +%s%3N)
    sleep "$SPLIT_S"
    threads "$pid" >"$dir/b"
    t1=$(date +%s%3N)
    printf '%-14s %-7s %s %s\n' "$scenario" "$phase" "$(cores "$dir/a" "$dir/b" $((t1 - t0)))" "$(rates "$log" "$lines")"
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
