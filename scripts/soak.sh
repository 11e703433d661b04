#!/usr/bin/env bash
# Starts and ends the built program many times, each run under an X server of its own
# (Xvfb) in a private home, and counts the runs that did not end cleanly. It builds
# nothing: build target vantrel_studio first.
#
# Usage: scripts/soak.sh [options]
#   -n, --runs N        short runs (default 40; SOAK_RUNS)
#   -s, --scenario S    VN_SIMULATE scenario (default gimbal-camera; SOAK_SCENARIO)
#   -j, --jobs N        runs at a time, 1 to 6 (default 4; SOAK_JOBS)
#   -r, --record K      every K-th short run records (default 3; 0: none; SOAK_RECORD)
#   -l, --long TIME     one long run instead: TIME (e.g. 30m, 300s, 1h) with the preview
#                       and a recording on and 20 window resizes spread over it (SOAK_LONG)
#   -o, --out DIR       folder for the run folders (default a new /tmp/vn-soak.XXXXXX)
#   -k, --keep          keep the folders of clean runs too
#   --seed N            seed of the random SIGTERM moments
#   --bin FILE          the program (default build/default/bin/vantrel-studio; SOAK_BIN)
#   --stop-timeout S    seconds a run may take to end after SIGTERM (default 30)
#   --load              every run under load: stress-ng --cpu $(nproc) for the whole soak
#
# A short run gets SIGTERM at a random moment 1-20 s after its start. A recording run
# waits for the camera in the canvas, clicks the preview bar's record button with xdotool
# (its place is logged by a QML driver), checks the log that the recorder started, and
# gets SIGTERM 1-20 s into the recording. A run that does not end within the stop timeout
# gets a gdb backtrace of all threads (hang-bt.txt) and SIGKILL.
#
# Each run folder holds stdout.log (the program's log), stderr.log, stderr.ts (each
# stderr line with its arrival time and the size stdout.log had then, which tells the lines
# after "APP exit"), xvfb.log, soak.log and the private home. Core dumps are on (ulimit -c);
# with the kernel's core pattern "core" they land in the program's working folder (the
# binary's folder) and are moved into the run folder with a backtrace (core-bt.txt).
# The close times (SIGTERM to the program's end) are summed up as median and longest, with
# the load average at the start and at the end.
# An exit status above 128 counts as death by signal (status - 128). The folders of clean
# runs are removed (unless --keep); each other one gets a digest.txt, printed at the end.
#
# Exit status: 0 when every run ended on SIGTERM with status 0, printed nothing on stderr
# after "APP exit" and (recording runs) left a recording ffprobe reads; 1 otherwise;
# 2 on wrong options.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

RUNS=${SOAK_RUNS:-40}
SCENARIO=${SOAK_SCENARIO:-gimbal-camera}
JOBS=${SOAK_JOBS:-4}
RECORD_EVERY=${SOAK_RECORD:-3}
LONG=${SOAK_LONG:-}
OUT=""
KEEP=0
SEED=""
BIN=${SOAK_BIN:-$ROOT/build/default/bin/vantrel-studio}
STOP_TIMEOUT=30
CAMERA_WAIT=90
LOAD=0

usage() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
  -n | --runs) RUNS=$2; shift 2 ;;
  -s | --scenario) SCENARIO=$2; shift 2 ;;
  -j | --jobs) JOBS=$2; shift 2 ;;
  -r | --record) RECORD_EVERY=$2; shift 2 ;;
  -l | --long) LONG=$2; shift 2 ;;
  -o | --out) OUT=$2; shift 2 ;;
  -k | --keep) KEEP=1; shift ;;
  --seed) SEED=$2; shift 2 ;;
  --bin) BIN=$2; shift 2 ;;
  --stop-timeout) STOP_TIMEOUT=$2; shift 2 ;;
  --load) LOAD=1; shift ;;
  -h | --help) usage ;;
  *) echo "soak: unknown option $1" >&2; usage ;;
  esac
done

number() { [[ $1 =~ ^[0-9]+$ ]]; }
for v in RUNS JOBS RECORD_EVERY STOP_TIMEOUT; do
  number "${!v}" || { echo "soak: $v must be a number: ${!v}" >&2; exit 2; }
done
[ "$JOBS" -ge 1 ] && [ "$JOBS" -le 6 ] || { echo "soak: jobs must be 1 to 6" >&2; exit 2; }
LONG_SECONDS=0
if [ -n "$LONG" ]; then
  case "$LONG" in
  *h) LONG_SECONDS=$((${LONG%h} * 3600)) ;;
  *m) LONG_SECONDS=$((${LONG%m} * 60)) ;;
  *s) LONG_SECONDS=${LONG%s} ;;
  *) LONG_SECONDS=$LONG ;;
  esac
  number "$LONG_SECONDS" && [ "$LONG_SECONDS" -ge 30 ] || { echo "soak: long run needs at least 30 s: $LONG" >&2; exit 2; }
fi
[ -x "$BIN" ] || { echo "soak: no program at $BIN (build target vantrel_studio)" >&2; exit 2; }
[ -n "$SEED" ] && RANDOM=$SEED

for tool in Xvfb xdotool gdb ffprobe $([ $LOAD = 1 ] && echo stress-ng); do
  if ! command -v "$tool" >/dev/null; then
    bash scripts/install-deps.sh
    break
  fi
done

OUT=${OUT:-$(mktemp -d /tmp/vn-soak.XXXXXX)}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
BIN_DIR=$(dirname "$BIN")
CORE_PATTERN=$(cat /proc/sys/kernel/core_pattern 2>/dev/null || echo "?")

# Logs where the record button is, and its text (which shows the recording time).
DRIVER=$OUT/record-button.qml
cat >"$DRIVER" <<'EOF'
import QtQuick
QtObject {
  id: d
  property var button: null
  property string seen: ""
  function find(it) {
    if (it.objectName === "recordButton") return it
    var k = it.children
    for (var i = 0; i < k.length; ++i) {
      var f = d.find(k[i])
      if (f) return f
    }
    return null
  }
  property var ticker: Timer {
    interval: 500; repeat: true; running: true
    onTriggered: {
      if (!d.button) {
        var l = previewVM.previewItemList
        for (var i = 0; l && i < l.length && !d.button; ++i) {
          var it = l[i].item
          if (!it) continue
          while (it.parent) it = it.parent
          d.button = d.find(it)
        }
      }
      if (!d.button) return
      var c = d.button.mapToItem(null, d.button.width / 2, d.button.height / 2)
      var line = Math.round(c.x) + " " + Math.round(c.y) + " " + d.button.text
      if (line !== d.seen) { d.seen = line; console.info("[soak] record button " + line) }
    }
  }
}
EOF

now() { echo "${EPOCHREALTIME/./}"; }       # microseconds
secs() { printf '%d.%01d' $(($1 / 1000000)) $(($1 % 1000000 / 100000)); }

# Copies the program's stderr into stderr.log, and into stderr.ts with the arrival time
# and the size stdout.log had at that moment.
stamp_stderr() {
  local fifo=$1 dir=$2 line
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s %s %s\n' "$EPOCHREALTIME" "$(stat -c %s "$dir/stdout.log" 2>/dev/null || echo 0)" "$line" >>"$dir/stderr.ts"
    printf '%s\n' "$line" >>"$dir/stderr.log"
  done <"$fifo"
}

# waits until pattern is in stdout.log or the program ended; 0 when found
wait_log() {
  local dir=$1 pattern=$2 timeout=$3 pid=$4 t
  for ((t = 0; t < timeout * 5; t++)); do
    grep -aqE "$pattern" "$dir/stdout.log" && return 0
    kill -0 "$pid" 2>/dev/null || { grep -aqE "$pattern" "$dir/stdout.log"; return; }
    sleep 0.2
  done
  return 1
}

# sleeps until the moment (microseconds) or the program's end; 0 if it still runs
sleep_until() {
  local until=$1 pid=$2
  while [ "$(now)" -lt "$until" ]; do
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null
}

log() { echo "$(date +%T.%3N) $*" >>"$SOAK_LOG"; }

# the file the last recording start named (its folder has a space)
record_file() { grep -a '\[REC-START\] file=' "$1/stdout.log" | tail -n 1 | sed 's/.*\[REC-START\] file=\(.*\) quality=.*/\1/'; }

# Clicks the record button and checks the log that the recorder started; 0 when it did.
start_recording() {
  local dir=$1 pid=$2 wid line x y
  wait_log "$dir" "selected camera .* into the canvas" "$CAMERA_WAIT" "$pid" || { log "camera not in the canvas"; return 1; }
  wait_log "$dir" '\[soak\] record button [0-9]+ [0-9]+ ' 30 "$pid" || { log "record button not found"; return 1; }
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "VANTREL" 2>>"$SOAK_LOG" | head -n 1)
  [ -n "$wid" ] || { log "window not found"; return 1; }
  line=$(grep -aoE '\[soak\] record button [0-9]+ [0-9]+ ' "$dir/stdout.log" | tail -n 1)
  read -r x y <<<"${line#\[soak\] record button }"
  log "window $wid: click record button at $x,$y"
  xdotool mousemove --window "$wid" "$x" "$y" click 1 >>"$SOAK_LOG" 2>&1
  # The recorder answers the start; a failed start says so on the same line.
  if ! wait_log "$dir" '\[REC-START\] file=' 20 "$pid" || ! wait_log "$dir" 'onStartRecordResp' 20 "$pid" ||
    grep -aq "onStartRecordResp failed" "$dir/stdout.log"; then
    log "recording did not start"
    return 1
  fi
  log "recording started: $(record_file "$dir")"
  return 0
}

# Resizes the window to a random size between its minimum and the screen.
resize_window() {
  local wid w h
  wid=$(xdotool search --onlyvisible --name "VANTREL" 2>>"$SOAK_LOG" | head -n 1)
  [ -n "$wid" ] || { log "resize: window not found"; return 1; }
  w=$((1124 + RANDOM % (1920 - 1124 + 1)))
  h=$((580 + RANDOM % (1080 - 580 + 1)))
  xdotool windowsize "$wid" "$w" "$h" >>"$SOAK_LOG" 2>&1
  log "resize to ${w}x${h}: $(xdotool getwindowgeometry "$wid" 2>&1 | grep Geometry)"
}

# One run: run_one <index> <kind: short|record|long> <delay ms after start / recording start>
run_one() {
  local idx=$1 kind=$2 delay=$3
  local dir xpid="" pid="" spid="" display t0 t_term=0 t_end rc=0 hung=0 early=0 recorded=- rec_file="" rec_seconds=""
  dir=$(printf '%s/run-%03d-%s' "$OUT" "$idx" "$kind")
  mkdir -p "$dir"/home/{.config,.local/share,.cache,.local/state,runtime,tmp} "$dir/home/.local/share/VANTREL STUDIO"
  chmod 700 "$dir/home/runtime"
  SOAK_LOG=$dir/soak.log
  trap 'kill -KILL $pid $spid $xpid 2>/dev/null; exit 143' TERM INT
  # Recording without the first-time aspect-ratio tips.
  echo '{"landscapeModeTips": true}' >"$dir/home/.local/share/VANTREL STUDIO/globalSettingConfig.json"

  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  display=$(head -n 1 "$dir/display")
  if [ -z "$display" ]; then
    kill "$xpid" 2>/dev/null
    echo "run $idx: Xvfb did not start" >&2
    printf 'kind=%s\nsetup_failed=1\n' "$kind" >"$dir/result"
    return
  fi

  mkfifo "$dir/stderr.fifo"
  stamp_stderr "$dir/stderr.fifo" "$dir" &
  spid=$!
  : >"$dir/stdout.log"
  t0=$(now)
  (
    cd "$dir" || exit 1
    ulimit -c unlimited
    export DISPLAY=":$display" HOME="$dir/home" TMPDIR="$dir/home/tmp"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$HOME/runtime"
    export QT_QPA_PLATFORM=xcb VN_SIMULATE="$SCENARIO"
    unset WAYLAND_DISPLAY
    [ "$kind" = short ] || export VN_QML_DRIVER="$DRIVER"
    exec "$BIN"
  ) >"$dir/stdout.log" 2>"$dir/stderr.fifo" &
  pid=$!
  echo "$pid" >"$dir/pid"
  export DISPLAY=":$display"
  log "run $idx ($kind, $SCENARIO) pid $pid on :$display, delay ${delay} ms"

  local t_from=$t0 alive=1
  if [ "$kind" != short ]; then
    if start_recording "$dir" "$pid"; then
      recorded=ok
      t_from=$(now)
    else
      recorded=failed
    fi
  fi
  if [ "$kind" = long ]; then
    # 20 resizes spread evenly over what is left of the run.
    local end=$((t0 + LONG_SECONDS * 1000000)) k step
    step=$(((end - $(now)) / 21))
    for ((k = 1; k <= 20; k++)); do
      sleep_until $((t_from + k * step)) "$pid" || { alive=0; break; }
      resize_window
    done
    [ $alive = 1 ] && { sleep_until "$end" "$pid" || alive=0; }
  else
    sleep_until $((t_from + delay * 1000)) "$pid" || alive=0
  fi

  if [ $alive = 1 ]; then
    t_term=$(now)
    log "SIGTERM after $(secs $((t_term - t0))) s"
    kill -TERM "$pid"
    if sleep_until $((t_term + STOP_TIMEOUT * 1000000)) "$pid"; then
      hung=1
      log "still running ${STOP_TIMEOUT} s after SIGTERM: backtrace, then SIGKILL"
      timeout 120 gdb -p "$pid" -batch -ex "thread apply all bt" >"$dir/hang-bt.txt" 2>&1
      kill -KILL "$pid" 2>/dev/null
    fi
  else
    early=1
    log "ended before SIGTERM"
  fi
  wait "$pid" 2>/dev/null # the status is reported below
  rc=$?
  t_end=$(now)
  log "exit status $rc"
  # The stderr copy ends when the last writer is gone.
  for _ in $(seq 50); do
    kill -0 "$spid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$spid" 2>/dev/null
  wait "$spid" 2>/dev/null
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  rm -f "$dir/stderr.fifo"

  local sig=0
  [ "$rc" -gt 128 ] && [ "$rc" -lt 160 ] && sig=$((rc - 128))
  if [ $sig -ne 0 ] && [ -f "$BIN_DIR/core" ] && [ "$(stat -c %Y "$BIN_DIR/core")" -ge $((t0 / 1000000)) ]; then
    mv "$BIN_DIR/core" "$dir/core"
    timeout 300 gdb -batch -ex "info inferiors" -ex "bt 40" -ex "thread apply all bt 40" "$BIN" "$dir/core" >"$dir/core-bt.txt" 2>&1
  fi

  # stderr lines that came once stdout.log held the "APP exit" line
  local app_exit="" after=0 exit_at
  exit_at=$(grep -abm1 '\] APP exit' "$dir/stdout.log" | cut -d: -f1)
  if [ -n "$exit_at" ]; then
    app_exit=$(grep -am1 '\] APP exit' "$dir/stdout.log" | sed 's/.*\] APP exit/APP exit/')
    [ -f "$dir/stderr.ts" ] && after=$(awk -v at="$exit_at" '$2 > at' "$dir/stderr.ts" | wc -l)
  fi

  if [ "$kind" != short ] && [ "$recorded" = ok ]; then
    rec_file=$(record_file "$dir")
    rec_seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$rec_file" 2>/dev/null)
  fi

  {
    echo "kind=$kind"
    echo "pid=$pid"
    echo "rc=$rc"
    echo "signal=$sig"
    echo "hung=$hung"
    echo "early=$early"
    echo "app_exit=$app_exit"
    echo "stderr_after=$after"
    echo "seconds=$(secs $((t_end - t0)))"
    echo "term_at=$([ "$t_term" -gt 0 ] && secs $((t_term - t0)))"
    echo "closed_in=$([ "$t_term" -gt 0 ] && secs $((t_end - t_term)))"
    echo "recorded=$recorded"
    echo "rec_file=$rec_file"
    echo "rec_seconds=$rec_seconds"
    if [ "$kind" = long ]; then
      echo "long=$(grep -ac 'resize: hot-swap OK' "$dir/stdout.log") preview re-inits after resizes, last paint: $(grep -a 'updatePaintNode #' "$dir/stdout.log" | tail -n 1 | sed -E 's/^\[([^]]*)\].*updatePaintNode # *([0-9]+).*/#\2 at \1/'), last record button: $(grep -a '\[soak\] record button' "$dir/stdout.log" | tail -n 1 | sed 's/.*record button [0-9]* [0-9]* //')"
    fi
  } >"$dir/result"
  local status="exit $rc"
  [ $sig -ne 0 ] && status="signal $sig"
  [ $hung = 1 ] && status="hung, $status"
  [ "$kind" = long ] && echo "run $idx (long): $(get "$dir" long)"
  echo "run $idx ($kind): $status after $(secs $((t_end - t0))) s$([ "$t_term" -gt 0 ] && echo ", SIGTERM at $(secs $((t_term - t0))) s, closed in $(secs $((t_end - t_term))) s")$([ "$recorded" != - ] && echo ", recording $recorded${rec_seconds:+ (${rec_seconds%.*} s in the file)}")$([ "$after" -gt 0 ] && echo ", $after stderr lines after APP exit")"
}

# key of a result file
get() { sed -n "s/^$2=//p" "$1/result" 2>/dev/null | head -n 1; }

STRESS_PID=""
trap 'kill $(jobs -p) $STRESS_PID 2>/dev/null; exit 130' INT TERM

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
LOAD_START=$(loadavg)
if [ $LOAD = 1 ]; then
  # not a job of this shell, so that the job count stays the runs'
  STRESS_PID=$(
    stress-ng --cpu "$(nproc)" --quiet >"$OUT/stress-ng.log" 2>&1 &
    echo $!
  )
  echo "soak: under load: stress-ng --cpu $(nproc), pid $STRESS_PID"
fi

echo "soak: $([ "$LONG_SECONDS" -gt 0 ] && echo "one long run of $LONG_SECONDS s" || echo "$RUNS runs, $JOBS at a time, $([ "$RECORD_EVERY" -gt 0 ] && echo "one in $RECORD_EVERY recording" || echo "none recording")") with $SCENARIO; folders in $OUT"
echo "soak: core pattern \"$CORE_PATTERN\"$([ "$CORE_PATTERN" = core ] && echo ", cores in $BIN_DIR are moved into the run folders")"
if [ "$LONG_SECONDS" -gt 0 ]; then
  run_one 1 long 0
else
  for ((i = 1; i <= RUNS; i++)); do
    kind=short
    [ "$RECORD_EVERY" -gt 0 ] && [ $((i % RECORD_EVERY)) -eq 0 ] && kind=record
    delay=$((1000 + RANDOM % 19001))
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
      wait -n
    done
    run_one "$i" "$kind" "$delay" &
    sleep 0.5 # staggered starts
  done
  wait
fi
LOAD_END=$(loadavg)
if [ -n "$STRESS_PID" ]; then
  kill "$STRESS_PID" 2>/dev/null
fi

closes=()
runs=0 crashes=0 nonzero=0 stderr_after=0 longest=0 longest_run="" hangs=0 early=0 norec=0 unreadable=0 recs=0 failed=()
for dir in "$OUT"/run-*; do
  [ -d "$dir" ] || continue
  runs=$((runs + 1))
  bad=0
  if [ "$(get "$dir" setup_failed)" = 1 ]; then
    failed+=("$dir")
    continue
  fi
  rc=$(get "$dir" rc) sig=$(get "$dir" signal) after=$(get "$dir" stderr_after) s=$(get "$dir" seconds)
  [ "$sig" != 0 ] && { crashes=$((crashes + 1)); bad=1; }
  [ "$sig" = 0 ] && [ "$rc" != 0 ] && { nonzero=$((nonzero + 1)); bad=1; }
  [ "$after" -gt 0 ] && { stderr_after=$((stderr_after + after)); bad=1; }
  [ "$(get "$dir" hung)" = 1 ] && { hangs=$((hangs + 1)); bad=1; }
  [ "$(get "$dir" early)" = 1 ] && { early=$((early + 1)); bad=1; }
  [ "$(get "$dir" recorded)" = failed ] && { norec=$((norec + 1)); bad=1; }
  [ "$(get "$dir" recorded)" = ok ] && [ -z "$(get "$dir" rec_seconds)" ] && { unreadable=$((unreadable + 1)); bad=1; }
  c=$(get "$dir" closed_in)
  [ -n "$c" ] && closes+=("$c")
  if awk -v a="$s" -v b="$longest" 'BEGIN { exit !(a > b) }'; then
    longest=$s longest_run=$(basename "$dir")
  fi
  if [ $bad = 1 ]; then
    failed+=("$dir")
  elif [ $KEEP = 0 ]; then
    rm -rf "$dir"
  fi
done

echo
echo "runs: $runs"
echo "crashes (signal or non-zero exit status): $((crashes + nonzero))"
echo "non-zero exits: $nonzero"
echo "stderr lines after APP exit: $stderr_after"
echo "longest run: $longest s ($longest_run)"
echo "hangs after SIGTERM (killed): $hangs"
echo "ended before SIGTERM: $early"
echo "recordings not started: $norec"
echo "recordings ffprobe cannot read after the end: $unreadable"
if [ ${#closes[@]} -gt 0 ]; then
  printf '%s\n' "${closes[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "close time after SIGTERM: median %.1f s, longest %.1f s (%d runs)\n", m, v[NR], NR }'
fi
echo "load average: $LOAD_START at the start, $LOAD_END at the end$([ $LOAD = 1 ] && echo ", under stress-ng --cpu $(nproc)")"

for dir in "${failed[@]}"; do
  {
    echo "== $dir"
    if [ "$(get "$dir" setup_failed)" = 1 ]; then
      echo "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")"
      continue
    fi
    echo "exit status $(get "$dir" rc), signal $(get "$dir" signal), hung $(get "$dir" hung), ended before SIGTERM $(get "$dir" early), recording $(get "$dir" recorded) $(get "$dir" rec_file) $(get "$dir" rec_seconds)"
    echo "ran $(get "$dir" seconds) s, SIGTERM at $(get "$dir" term_at) s, closed in $(get "$dir" closed_in) s, \"$(get "$dir" app_exit)\""
    echo "-- last 20 log lines (stdout.log)"
    grep -av '^$' "$dir/stdout.log" | tail -n 20 | cut -c1-300
    if [ "$(get "$dir" stderr_after)" -gt 0 ]; then
      echo "-- stderr after APP exit (count, line; in order of first appearance)"
      exit_at=$(grep -abm1 '\] APP exit' "$dir/stdout.log" | cut -d: -f1)
      awk -v at="$exit_at" '$2 > at { $1 = ""; $2 = ""; l = substr($0, 3); if (!(l in n)) o[++k] = l; n[l]++ }
        END { for (i = 1; i <= k && i <= 40; i++) printf "%6d %s\n", n[o[i]], substr(o[i], 1, 300) }' "$dir/stderr.ts"
    elif [ -s "$dir/stderr.log" ]; then
      echo "-- last 10 stderr lines"
      tail -n 10 "$dir/stderr.log" | cut -c1-300
    fi
    [ -f "$dir/core-bt.txt" ] && { echo "-- core: $dir/core, backtrace in core-bt.txt"; sed -n '/^Program terminated/,/^Thread /p' "$dir/core-bt.txt" | grep -v '^warning\|^Thread ' | head -n 45; }
    [ -f "$dir/hang-bt.txt" ] && echo "-- all threads' backtraces in hang-bt.txt"
  } | tee "$dir/digest.txt"
done

[ ${#failed[@]} -eq 0 ]
