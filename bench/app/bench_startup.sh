#!/usr/bin/env bash
# Start-up and GUI-thread figures of the real program, from its log's time stamps:
#   shown   launch -> the main window first exposed
#   frame   launch -> the first camera picture in the preview
#   gui30   the longest GUI-thread event in the first 30 s after launch
#   rec60   the longest GUI-thread event in 60 s of preview and recording (started 30 s
#           after launch by a QML driver)
# for the gimbal-camera and two-cameras scenarios, and shown/frame/gui30 of a bare Qt Quick
# window with a VideoOutput fed by the same generated camera picture (bare_preview), the
# reference on the same machine and load. Medians of N runs; GUI-thread events over 100 ms
# after the window is shown are listed per run in the detail file (repeats of one kind,
# which the program counts instead of writing, as their count and longest).
#
# Each program (and the reference) runs in a private home. By default the N counted starts
# share one home per scenario after a start that is not counted (ended at its first
# picture), so they are repeat starts with the caches of the earlier ones (QML, shaders);
# BENCH_COLD=1 gives every start a new home (first starts).
#
# Usage: bench/app/bench_startup.sh [N]     (N default 10; 3 for a quick run)
# Environment: BUILD (default build/default), BENCH_OUT (folder for logs and the detail
# file, default a new temporary folder), BENCH_STDOUT=pipe (the program's stdout on a pipe
# that is never read; default a file), BENCH_SCENARIOS (default "gimbal-camera two-cameras"),
# BENCH_COLD=1.
set -euo pipefail
cd "$(dirname "$0")/../.."

N=${1:-10}
BUILD=${BUILD:-build/default}
APP="$BUILD/bin/vantrel-studio"
BARE="$BUILD/bench/bin/bare_preview"
SCENARIOS=${BENCH_SCENARIOS:-gimbal-camera two-cameras}
STDOUT_MODE=${BENCH_STDOUT:-file}
COLD=${BENCH_COLD:-0}
OUT=${BENCH_OUT:-$(mktemp -d /tmp/bench_startup.XXXXXX)}
mkdir -p "$OUT"
command -v xvfb-run >/dev/null || bash scripts/install-deps.sh
for f in "$APP" "$BARE"; do
  [ -x "$f" ] || { echo "missing $f: build vantrel_studio and bare_preview first" >&2; exit 2; }
done
export TZ=UTC

# The private home's variables for a start in home $1 with temporary folder $2.
home_env() {
  export HOME="$1" TMPDIR="$2" XDG_RUNTIME_DIR="$2"
  export XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share"
  export XDG_STATE_HOME="$1/.local/state" XDG_CACHE_HOME="$1/.cache"
}

# Ends the program of pid $1: SIGTERM, SIGKILL after 30 s.
end_program() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# One start of the program in home $3 with run folder $2: until 60 s of recording (begun
# 30 s after launch), or with "warmup" as $4 until its first picture. The start's log
# folder is moved into the run folder.
run_app() {
  local scenario=$1 dir=$2 home=$3 mode=${4:-}
  local logs="$home/.local/state/VANTREL STUDIO/Logs"
  mkdir -p "$dir/tmp" "$dir/rec" "$home/.local/share/VANTREL STUDIO"
  chmod 700 "$dir/tmp"
  rm -rf "$logs"
  printf '{"recordFilePath": "%s"}' "$dir/rec" >"$home/.local/share/VANTREL STUDIO/globalSettingConfig.json"
  # The driver starts the recording 30 s after launch, once a camera is in the preview.
  cat >"$dir/driver.qml" <<EOF
import QtQuick
QtObject {
  id: d
  property bool started: false
  property var flow: Connections {
    target: outputFlowVM
    function onSigLandscapeTipsRequired() { outputFlowVM.confirmPendingAction() }
  }
  property var rec: Connections {
    target: recordVM
    function onRecordingChanged(r) { console.info('[bench] recording', r) }
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var item = previewVM.previewItemList.length > 0 ? previewVM.previewItemList[0] : null
      if (!d.started && item !== null && item.deviceKey !== '' && Date.now() >= LAUNCH + 30000) {
        d.started = true
        outputFlowVM.toggleRecording()
      }
    }
  }
}
EOF
  (
    home_env "$home" "$dir/tmp"
    export VN_SIMULATE="$scenario" VN_QML_DRIVER="$dir/driver.qml"
    # The launch is stamped just before the program replaces the wrapper (same pid).
    local start='d=$1; date +%s%3N >"$d/launch"; sed -i "s/LAUNCH/$(cat "$d/launch")/" "$d/driver.qml"
      echo $$ >"$d/pid"; exec "$2"'
    local reader=""
    if [ "$STDOUT_MODE" = pipe ]; then
      # A pipe whose reader never reads.
      xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$start" run "$dir" "$(realpath "$APP")" 2>"$dir/stderr" |
        sleep 100000 &
      reader=$!
    else
      xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$start" run "$dir" "$(realpath "$APP")" >"$dir/stdout" 2>&1 &
    fi
    local runner=$!
    for _ in $(seq 100); do
      [ -s "$dir/pid" ] && break
      sleep 0.1
    done
    local pid
    pid=$(cat "$dir/pid")
    # At most 120 s for the recording's start (or the first picture).
    local until="\[bench\] recording true" hold=60
    if [ "$mode" = warmup ]; then
      until="\[CanvasPreviewMac\] first camera picture shown"
      hold=0
    fi
    for _ in $(seq 1200); do
      if grep -qs "$until" "$logs"/VNSTUDIO_*.log; then
        sleep "$hold"
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    end_program "$pid"
    [ -n "$reader" ] && kill "$reader" 2>/dev/null
    wait "$runner" 2>/dev/null || true
  )
  mv "$logs" "$dir/Logs" 2>/dev/null || true
  rm -rf "$dir/rec"
}

# One start of the reference in home $2 with run folder $1, 35 s long.
run_bare() {
  local dir=$1 home=$2
  mkdir -p "$dir/tmp" "$home"
  chmod 700 "$dir/tmp"
  (
    home_env "$home" "$dir/tmp"
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c 'date +%s%3N >"$1"; exec timeout -s TERM 35 "$2" 1920 1080 30' \
      bare "$dir/launch" "$(realpath "$BARE")" >"$dir/stdout" 2>"$dir/stderr" || true
  )
}

# The home of start $2 of $1.
home_of() {
  if [ "$COLD" = 1 ]; then echo "$OUT/$1-$2/home"; else echo "$OUT/$1-home"; fi
}

for scenario in $SCENARIOS; do
  if [ "$COLD" != 1 ]; then
    echo "run $scenario warm-up" >&2
    run_app "$scenario" "$OUT/$scenario-0" "$(home_of "$scenario" 0)" warmup
  fi
  for i in $(seq "$N"); do
    echo "run $scenario $i/$N" >&2
    run_app "$scenario" "$OUT/$scenario-$i" "$(home_of "$scenario" "$i")"
  done
done
if [ "$COLD" != 1 ]; then
  echo "run bare warm-up" >&2
  run_bare "$OUT/bare-0" "$(home_of bare 0)"
fi
for i in $(seq "$N"); do
  echo "run bare $i/$N" >&2
  run_bare "$OUT/bare-$i" "$(home_of bare "$i")"
done

python3 - "$OUT" "$N" "$SCENARIOS" <<'EOF'
import glob, os, re, statistics, sys

out, n, scenarios = sys.argv[1], int(sys.argv[2]), sys.argv[3].split()
stamp = re.compile(r'^\[(\d\d):(\d\d):(\d\d)\.(\d\d\d)\]')
slow = re.compile(r'GUI线程 单个事件处理耗时 (\d+) ms, receiver: (\S+) , event: (\S+)')
# Repeats of a kind are counted; every event longer than those before it in its 10 s window is written.
held = re.compile(r'\[事件耗时\] (\d+) more like "GUI线程 单个事件处理耗时 # ms, receiver: (\S+) , event: (\S+) .* longest (-?\d+) ms')

def day_ms(line):
    m = stamp.match(line)
    if not m:
        return None
    h, mi, s, ms = map(int, m.groups())
    return ((h * 60 + mi) * 60 + s) * 1000 + ms

def app_run(d):
    launch = int(open(os.path.join(d, 'launch')).read()) % 86400000
    lines = []
    for f in sorted(glob.glob(os.path.join(d, 'Logs/VNSTUDIO_*.log'))):
        lines += open(f, encoding='utf-8', errors='replace').read().splitlines()
    shown = frame = rec = None
    events = []
    counted = []
    for line in lines:
        t = day_ms(line)
        if t is None:
            continue
        t -= launch
        if shown is None and 'window vis=1 exposed=1' in line:
            shown = t
        elif frame is None and '[CanvasPreviewMac] first camera picture shown' in line:
            frame = t
        elif rec is None and '[bench] recording true' in line:
            rec = t
        m = slow.search(line)
        if m:
            events.append((t, int(m.group(1)), m.group(2), m.group(3)))
        m = held.search(line)
        if m:
            counted.append((t, int(m.group(1)), m.group(2), m.group(3), int(m.group(4))))
    return shown, frame, rec, events, counted

def bare_run(d):
    launch = int(open(os.path.join(d, 'launch')).read())
    shown = frame = None
    events = []
    for line in open(os.path.join(d, 'stdout')).read().splitlines():
        p = line.split()
        if p[0] == 'shown' and shown is None:
            shown = int(p[1]) - launch
        elif p[0] == 'first-frame' and frame is None:
            frame = int(p[1]) - launch
        elif p[0] == 'slow':
            events.append((int(p[1]) - launch, int(p[2]), p[3], p[4]))
    return shown, frame, None, events, []

def longest(events, lo, hi):
    return max([e[1] for e in events if lo <= e[0] <= hi] or [0])

def med(values):
    v = [x for x in values if x is not None]
    return ('%d' % statistics.median(v)) if v else 'n/a'

detail = open(os.path.join(out, 'detail.txt'), 'w')
rows = {}
for name in scenarios + ['bare']:
    runs = []
    for i in range(1, n + 1):
        d = os.path.join(out, '%s-%d' % (name, i))
        shown, frame, rec, events, counted = (bare_run if name == 'bare' else app_run)(d)
        gui30 = longest(events, 0, 30000)
        rec60 = longest(events, rec, rec + 60000) if rec is not None else None
        runs.append((shown, frame, gui30, rec60))
        detail.write('%s run %d: shown %s frame %s gui30 %s rec60 %s\n' % (name, i, shown, frame, gui30, rec60))
        for t, took, receiver, ev in events:
            if shown is not None and t >= shown and took > 100:
                detail.write('  +%d ms: %d ms %s %s\n' % (t, took, receiver, ev))
        for t, count, receiver, ev, top in counted:
            if shown is not None and t >= shown and top > 100:
                detail.write('  +%d ms: %d more %s %s in the 10 s before, longest %d ms\n' % (t, count, receiver, ev, top))
    rows[name] = runs

print('medians of %d %s starts (ms since launch; longest GUI-thread event in ms)' % (n, 'first' if os.environ.get('BENCH_COLD') == '1' else 'repeat'))
print('%-14s %8s %8s %8s %8s %7s' % ('', 'shown', 'frame', 'gui30', 'rec60', 'ratio'))
bare_frame = statistics.median([r[1] for r in rows['bare'] if r[1] is not None] or [0])
for name in scenarios + ['bare']:
    runs = rows[name]
    frame = [r[1] for r in runs if r[1] is not None]
    ratio = '%.2f' % (statistics.median(frame) / bare_frame) if frame and bare_frame else 'n/a'
    print('%-14s %8s %8s %8s %8s %7s' % (name, med(r[0] for r in runs), med(frame), med(r[2] for r in runs),
                                        med(r[3] for r in runs) if name != 'bare' else '-', ratio))
print('runs without a first picture: ' + ', '.join(
    '%s %d' % (k, sum(1 for r in v if r[1] is None)) for k, v in rows.items()))
print('detail: ' + os.path.join(out, 'detail.txt'))
EOF
