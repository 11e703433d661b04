#!/usr/bin/env bash
# CPU and memory of the program against bare pipelines doing the same work, in one run.
#
# For each scenario (gimbal-camera, then two-cameras), interleaved:
#   ours     the program under its own virtual X server with the simulated cameras, driven
#            by a QML driver: WARM_S seconds of preview not counted (start-up), then CYCLES
#            times the windows preview, recording, preview, recording plus live (a custom
#            RTMP destination on a private nginx on loopback, started from its card as a
#            user does), WINDOW_S seconds each, and a last preview window. A recording or
#            a push is started before its window and stopped after it, so that starting
#            and stopping are not in it. program_threads.py reads the CPU of every thread
#            of the program's processes at each window's edges, and their peak resident
#            set (VmHWM, reset at each window's start).
#            Shown preview frames are the swaps of its window that showed a new canvas
#            picture, from the frame probe's 5 s summaries in its log (n - nf0). Encoded
#            frames of a window are the video packets of its recording's file (ffprobe
#            -count_packets) times the window's share of the file's length.
#   preview  bare_preview (a Qt Quick window with a VideoOutput, fed by the same generated
#            picture) at the size of the program's preview item, the picture stretched over
#            the whole window as the item stretches the canvas (BARE_FILL=fit: fitted inside
#            it, fewer pixels than ours), WARM_S + PREVIEW_S
#            seconds; its CPU per swap that followed a new frame, from its "frames" lines.
#   canvas   obs_reference_pipeline rendering only: libobs alone composing a canvas of the
#            camera's size from one generated source, with no window, filter or output,
#            WARM_S + PREVIEW_S seconds; its CPU per rendered frame against the same
#            bare_preview figure (the floor under ours' preview row; not a bar). Then
#            WINDOW_S seconds with a raw video callback taking the canvas as the program's
#            canvas tap does: the rise is libobs's output conversion (NV12 on llvmpipe and
#            the read-back), printed beside the rise of ours' llvmpipe threads while
#            recording, which the record row does not count (not a bar).
#   record   ffmpeg reading the camera's picture (lavfi testsrc2 of the camera's size, rate
#            and pixel format, paced by realtime) and a sine, encoding with libx264 with the
#            values of the program's [ENC-PARAMS] line of its file (preset, profile, rate
#            control, GOP, B-frames, threads and their kind, macroblock tree and the x264
#            parameters, the lookahead among them) and AAC, WINDOW_S
#            seconds into an MP4; its CPU and max RSS from /usr/bin/time, its frames by
#            ffprobe. CYCLES times.
#   live     the same ffmpeg, the same input decoded once, writing the MP4 as above and
#            pushing FLV to the same nginx, the push encoded with the values of the
#            program's [ENC-PARAMS] line of its RTMP output (the program's file and push
#            have different rate control, preset and profile, so neither side can encode
#            once for both). CYCLES times.
# The recording's cost is net of what was there without it. Ours, two ways:
#   threads  the CPU of the threads that the preview window before did not have (the
#            syncers, which call the encoders, x264's own threads, named after the thread
#            that opened the encoder, the muxers: all started for the recording or push
#            and ended with it), plus the rise over the preview window before of libobs'
#            video output thread, which runs the raw video callback (the canvas tap) only
#            while a recording or push takes frames, and of libobs' graphics thread, which
#            then also renders the output picture, converts it to NV12 and reads it back.
#            Not counted: llvmpipe's threads, which libobs shares with the window (under
#            load they fall while recording: the preview then shows fewer frames); the
#            CPU of every thread per window kind is printed.
#   tree     the program's CPU in the window minus the mean CPU rate of the preview
#            windows either side of it times the window's length (noisy: the preview
#            alone costs several cores and varies).
# The reference minus the rate of ffmpeg only generating the same inputs (SOURCE_S
# seconds into the null muxer, before each cycle). Per encoded frame of the recording
# (live: the file's frames; its push encodes the same frames again). Median (min-max)
# over the cycles.
# Targets: preview at most 1.0 times libobs's canvas alone plus bare_preview per shown
# frame and ours at 29.5 fps shown or more; recording and live at most 1.0 times the
# reference per encoded frame, with the file's x264 options the same on both sides. All of
# it RUNS times; the last table gives each judged figure of every run and their spread.
# (ours by threads, medians).
# The CPU of each side's X server is printed apart (not in the ratios).
#
#   taskset -c 9-14 bash bench/av/bench_program_cpu.sh        (about 9 min per scenario and run)
#   RUNS=1 CYCLES=1 WINDOW_S=10 KEEP_WORK=1 bash bench/av/bench_program_cpu.sh
# Environment: BUILD (default build/default), BARE (bare_preview to use), BARE_FILL (stretch), CANVAS
# (obs_reference_pipeline to use), SCENARIOS,
# RUNS (3), CYCLES (3), WINDOW_S (15), PREVIEW_S (40, bare_preview), WARM_S (10), SOURCE_S (10),
# KEEP_WORK=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/av/program_driver.sh

CYCLES=${CYCLES:-3}
RUNS=${RUNS:-3}
WINDOW_S=${WINDOW_S:-15}
PREVIEW_S=${PREVIEW_S:-40}
WARM_S=${WARM_S:-10}
SOURCE_S=${SOURCE_S:-10}
BUILD=${BUILD:-build/default}
# Absolute paths: the processes are found by them, apart from other runs on the machine.
PROGRAM=$(realpath "$BUILD/bin/vantrel-studio")
BARE=$(realpath "${BARE:-$BUILD/bench/bin/bare_preview}")
CANVAS=$(realpath "${CANVAS:-$BUILD/bench/bin/obs_reference_pipeline}")
SCENARIOS=${SCENARIOS:-"gimbal-camera two-cameras"}
BARE_FILL=${BARE_FILL:-stretch}
THREADS="python3 bench/av/program_threads.py"
# The threads whose rise while recording is the output's: libobs' video output thread
# (the raw video callbacks, the canvas tap) and its graphics thread (the output picture).
TAP=${TAP:-^(video-io|libobs: graphic)}
NGINX=/usr/sbin/nginx
RTMP_MODULE=/usr/lib/nginx/modules/ngx_rtmp_module.so
HZ=$(getconf CLK_TCK)

{ command -v xvfb-run && command -v ffprobe && [ -x /usr/bin/time ] && [ -x $NGINX ] && [ -f $RTMP_MODULE ]; } >/dev/null ||
  bash scripts/install-deps.sh
for f in "$PROGRAM" "$BARE" "$CANVAS" /usr/bin/time $NGINX; do
  [ -x "$f" ] || { echo "missing $f" >&2; exit 2; }
done
export TZ=UTC

root=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] && echo "work folder: $root"
# Each run's files in a folder of its own; the nginx's recordings in one for all.
work=$root/run1
rtmp=$root/rtmp
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$root"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# CPU time in ms of $1 and every process below it (reaped children included).
cpu_ms() {
  local p ticks=0 t
  for p in $(descendants "$1"); do
    t=$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | awk '{ print $12 + $13 + $14 + $15 }' || true)
    ticks=$((ticks + ${t:-0}))
  done
  echo $((ticks * 1000 / HZ))
}

# The X server xvfb-run $1 started.
xserver_of() {
  local p
  for p in $(descendants "$1"); do
    case "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)" in Xvfb*) echo "$p"; return 0 ;; esac
  done
  echo 0
}

# Waits up to $3 s for the pattern $2 in the file $1 while the process $4 lives.
wait_for() {
  local file=$1 pattern=$2 limit=$3 pid=$4
  for _ in $(seq $((limit * 20))); do
    grep -a -q -- "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# "<ms> <cpu ms> <X server cpu ms>" of the process $1 under X server $2.
sample() { echo "$(now_ms) $(cpu_ms "$1") $([ "$2" != 0 ] && cpu_ms "$2" || echo 0)"; }

# CPU time in ms of the llvmpipe threads of the process $1 (Mesa's rasterizer pool).
pool_ms() {
  local t ticks=0 v
  for t in /proc/"$1"/task/*; do
    grep -q '^llvmpipe-' "$t/comm" 2>/dev/null || continue
    v=$(sed 's/^.*) //' "$t/stat" 2>/dev/null | awk '{ print $12 + $13 }' || true)
    ticks=$((ticks + ${v:-0}))
  done
  echo $((ticks * 1000 / HZ))
}

# The windows: CYCLES times preview, record, preview, live, then preview. Each window is
# logged "[drive] window <kind> <n> begin|end"; a recording or push is stopped 1 s after
# its window's end (its threads are still there when their CPU is read) and the next
# window starts 2 s after everything stopped.
driver() {
  local plan="" i
  for i in $(seq "$CYCLES"); do plan+="'preview', 'record', 'preview', 'live', "; done
  program_driver "\
      var it = d.card('Local') >= 0 ? liveVM.liveList[d.card('Local')] : null
      var live = it !== null && it.playing && it.playTimeStr !== '' && it.playTimeStr !== '00:00:00'
      if (d.phase === 0 && d.cameraReady) {
        d.phase = 1; d.t0 = Date.now(); console.info('[drive] phase warm')
        liveVM.customeConfirm(-1, 'Local', 'rtmp://127.0.0.1:$rtmp_port/live', 'KEY')
      } else if (d.phase === 1 && Date.now() - d.t0 >= $WARM_S * 1000 && it !== null) {
        d.phase = 2; d.idx = 0; d.sub = 0
      } else if (d.phase === 2 && d.idx >= d.plan.length) {
        d.phase = 3; console.info('[drive] phase done')
      } else if (d.phase === 2) {
        var k = d.plan[d.idx], n = 1
        for (var j = 0; j < d.idx; ++j) if (d.plan[j] === k) ++n
        if (d.sub === 0) {
          if (k === 'live') outputFlowVM.toggleLive(d.card('Local'))
          d.sub = 1
        } else if (d.sub === 1 && (k !== 'live' || live)) {
          if (k !== 'preview') outputFlowVM.toggleRecording()
          d.sub = 2
        } else if (d.sub === 2 && (k === 'preview' || recordVM.recording)) {
          d.sub = 3; d.t0 = Date.now(); console.info('[drive] window ' + k + ' ' + n + ' begin')
        } else if (d.sub === 3 && Date.now() - d.t0 >= $WINDOW_S * 1000) {
          d.sub = 4; d.t0 = Date.now(); console.info('[drive] window ' + k + ' ' + n + ' end')
        } else if (d.sub === 4 && Date.now() - d.t0 >= 1000) {
          if (k !== 'preview') outputFlowVM.toggleRecording()
          d.sub = 5
        } else if (d.sub === 5 && !recordVM.recording) {
          if (k === 'live') outputFlowVM.toggleLive(d.card('Local'))
          d.sub = 6
        } else if (d.sub === 6 && (it === null || !it.playing)) {
          d.sub = 7; d.t0 = Date.now()
        } else if (d.sub === 7 && (k === 'preview' || Date.now() - d.t0 >= 2000)) {
          d.idx++; d.sub = 0
        }
      }" "\
  property var plan: [$plan'preview']
  property int idx: 0
  property int sub: 0
  property double t0: 0
  function card(name) {
    for (var i = 0; i < liveVM.liveList.length; ++i)
      if (liveVM.liveList[i].name === name) return i
    return -1
  }"
}

# Ms of the day (UTC, as the log stamps are) of the epoch ms $1.
day_ms() { echo $(($1 % 86400000)); }

run_program() {
  local scenario=$1 dir="$work/program-$scenario"
  program_home "$dir"
  driver >"$dir/driver.qml"
  echo "$scenario ours: load $(loadavg)"
  program_start "$dir" "$PROGRAM" "$scenario"
  local runner=$! pid ok=1 log="$dir/out.log" sampler
  pid=$(started_by "$runner" "$PROGRAM" || true)
  [ -n "$pid" ] || { echo "the program did not start" >&2; cat "$dir/out.log" >&2; return 1; }
  $THREADS sample "$runner" "$log" "$dir/snaps" &
  sampler=$!
  local limit=$((WARM_S + 180 + CYCLES * (4 * WINDOW_S + 120) + WINDOW_S))
  wait_for "$log" '\[drive\] phase done' "$limit" "$pid" || ok=0
  [ $ok = 1 ] || { echo "the program did not finish its windows" >&2; tail -50 "$log" >&2; }
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  echo "$scenario ours: load $(loadavg) (end)"
  [ $ok = 1 ] || return 1
  $THREADS windows "$dir/snaps" "$PROGRAM" "$TAP" >"$dir/windows"
  $THREADS shared "$dir/snaps" "$PROGRAM" >"$dir/shared"
  $THREADS edges "$dir/snaps" >"$dir/edges"
  # The camera's picture, the preview item's size, the encoders' parameters.
  grep -a -oE 'testsrc2=size=[0-9]+x[0-9]+:rate=[0-9]+' "$log" | tail -n 1 |
    sed -E 's/testsrc2=size=([0-9]+)x([0-9]+):rate=([0-9]+)/\1 \2 \3/' >"$dir/camera"
  [ -s "$dir/camera" ] || echo "1920 1080 30" >"$dir/camera"
  grep -a -oE 'initObsSide: RESIZE widget= [0-9]+ x [0-9]+' "$log" | tail -n 1 | awk '{ print $4, $6 }' >"$dir/item"
  [ -s "$dir/item" ] || echo "1440 760" >"$dir/item"
  grep -a -oE '\[ENC-PARAMS\] .*preset=[a-z]+\(file\).*' "$log" | tail -n 1 >"$dir/enc" || true
  grep -a -oE '\[ENC-PARAMS\] .*preset=[a-z]+\(rtmp\).*' "$log" | tail -n 1 >"$dir/enc-rtmp" || true
  [ -s "$dir/enc" ] || { echo "no [ENC-PARAMS] line for the file in the program's log" >&2; return 1; }
  [ -s "$dir/enc-rtmp" ] || { echo "no [ENC-PARAMS] line for the push in the program's log" >&2; return 1; }
  # Shown frames of each window; the recordings' files (one per record or live window, in
  # their order) and the pushes' (one per live window).
  local kind n secs rest b e
  while read -r kind n secs rest; do
    read -r b e < <(awk -v k="$kind" -v n="$n" '$1 == k && $2 == n { print $3, $4 }' "$dir/edges")
    echo "$kind $n $(probe_frames "$log" "$b" "$e")"
  done <"$dir/windows" >"$dir/frames"
  ls "$dir/rec"/*.mp4 2>/dev/null | LC_ALL=C sort >"$dir/files" || true
  ls "$rtmp/live"/KEY*.flv 2>/dev/null | LC_ALL=C sort >"$dir/pushes" || true
  mkdir -p "$rtmp/done-$scenario-$run"
  local push
  while read -r push; do mv "$push" "$rtmp/done-$scenario-$run/"; done <"$dir/pushes"
  sed -i "s|$rtmp/live|$rtmp/done-$scenario-$run|" "$dir/pushes"
}

# "<shown> <swaps> <seconds> <windows>" of the frame probe's 5 s summaries in the log $1
# between the epoch ms $2 and $3: a summary covers the 5 s before its line.
probe_frames() {
  local from to
  from=$(( $(day_ms "$2") + 5000 ))
  to=$(day_ms "$3")
  grep -a -E '\[FRAMEPROBE\] 5s n=' "$1" | awk -v from="$from" -v to="$to" '
    { split(substr($1, 2, 12), t, /[:.]/); ms = ((t[1] * 60 + t[2]) * 60 + t[3]) * 1000 + t[4]
      if (ms < from || ms > to) next
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^n=/) n = substr($i, 3) + 0
        if ($i ~ /^nf0=/) nf0 = substr($i, 5) + 0
        if ($i ~ /^[0-9.]+fps$/) fps = $i + 0
      }
      if (fps > 0) { shown += n - nf0; swaps += n; secs += n / fps; k++ } }
    END { printf "%d %d %.3f %d\n", shown, swaps, secs, k }'
}

# Video packets of the file $1.
packets() {
  [ -n "$1" ] && [ -f "$1" ] || { echo 0; return; }
  local n
  n=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1" | head -n 1)
  echo "${n:-0}"
}

# Length in seconds of the file $1.
duration() {
  [ -n "$1" ] && [ -f "$1" ] || { echo 0; return; }
  local d
  d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" | head -n 1)
  echo "${d:-0}"
}

# Runs the reference program $3 (named $2 in messages) with the arguments after $4 in a
# private home $1 under its own virtual X server; once it prints a line matching $4, waits
# WARM_S seconds, then samples its CPU and its last "frames" line ($1/s1, $1/f1), and again
# PREVIEW_S seconds later ($1/s2, $1/f2).
run_sampled() {
  local dir=$1 name=$2 bin=$3 ready=$4
  shift 4
  program_home "$dir"
  HOME="$dir/home" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/tmp" XDG_CONFIG_HOME="$dir/config" \
    XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "$@" >"$dir/out.log" 2>"$dir/err.log" &
  local runner=$! pid xs ok=1
  pid=$(started_by "$runner" "$bin" || true)
  [ -n "$pid" ] || { echo "$name did not start" >&2; cat "$dir/err.log" >&2; return 1; }
  xs=$(xserver_of "$runner")
  if wait_for "$dir/out.log" "$ready" 60 "$pid"; then
    sleep "$WARM_S"
    sample "$pid" "$xs" >"$dir/s1"; pool_ms "$pid" >"$dir/p1"
    grep '^frames' "$dir/out.log" | tail -n 1 >"$dir/f1"
    sleep "$PREVIEW_S"
    sample "$pid" "$xs" >"$dir/s2"; pool_ms "$pid" >"$dir/p2"
    grep '^frames' "$dir/out.log" | tail -n 1 >"$dir/f2"
    # A reference that then takes its canvas as an output does: WINDOW_S seconds of that
    # ($1/s3, $1/s4, with its llvmpipe threads' CPU in $1/p3, $1/p4).
    if [ -n "${SAMPLE_CONVERT:-}" ] && wait_for "$dir/out.log" '^phase convert' 30 "$pid"; then
      sleep 2
      sample "$pid" "$xs" >"$dir/s3"; pool_ms "$pid" >"$dir/p3"
      grep '^frames' "$dir/out.log" | tail -n 1 >"$dir/f3"
      sleep "$WINDOW_S"
      sample "$pid" "$xs" >"$dir/s4"; pool_ms "$pid" >"$dir/p4"
      grep '^frames' "$dir/out.log" | tail -n 1 >"$dir/f4"
    fi
  else
    ok=0
    echo "$name showed no frame" >&2
  fi
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  [ $ok = 1 ] || return 1
  [ -s "$dir/f1" ] && [ -s "$dir/f2" ] || { echo "$bin prints no frames lines: build it from this tree" >&2; return 1; }
}

run_bare() {
  local scenario=$1 dir="$work/bare-$scenario" width height fps iw ih
  read -r width height fps <"$work/program-$scenario/camera"
  read -r iw ih <"$work/program-$scenario/item"
  echo "$scenario bare_preview: load $(loadavg)"
  local ok=0
  run_sampled "$dir" bare_preview "$BARE" '^first-frame' "$width" "$height" "$fps" "$iw" "$ih" "$BARE_FILL" && ok=1
  echo "$scenario bare_preview: load $(loadavg) (end)"
  [ $ok = 1 ] || return 1
  # Shown frames, swaps and seconds between the two "frames" lines.
  paste -d' ' "$dir/f1" "$dir/f2" | awk '{ printf "%d %d %.3f\n", $8 - $4, $7 - $3, ($6 - $2) / 1000 }' >"$dir/frames"
}

# libobs alone composing a canvas of the camera's size from one generated source, with no
# window, no filter and no output (obs_reference_pipeline rendering only): what the
# program's canvas costs at the least before anything is shown. Its CPU per rendered frame
# over PREVIEW_S seconds after WARM_S, from its "frames" lines (libobs' own counts).
run_bare_canvas() {
  local scenario=$1 dir="$work/canvas-$scenario" width height fps
  read -r width height fps <"$work/program-$scenario/camera"
  echo "$scenario bare libobs canvas: load $(loadavg)"
  local ok=0
  SAMPLE_CONVERT=1 run_sampled "$dir" obs_reference_pipeline "$CANVAS" '^frames' "$width" "$height" "$fps" 1 \
    $((WARM_S + PREVIEW_S + 2)) -$((WINDOW_S + 4)) /dev/null && ok=1
  echo "$scenario bare libobs canvas: load $(loadavg) (end)"
  [ $ok = 1 ] || return 1
  # Rendered and lagged frames and seconds between the two "frames" lines.
  paste -d' ' "$dir/f1" "$dir/f2" | awk '{ printf "%d %d %.3f\n", $7 - $3, $8 - $4, ($6 - $2) / 1000 }' >"$dir/frames"
}

# The ffmpeg options of the [ENC-PARAMS] line $1 (x264 through libx264).
encoder_options() {
  local enc=$1 v
  field() { grep -oE "(^| )$1(\([a-z]+\))?=[^ ]+" <<<"$enc" | head -n 1 | cut -d= -f2- | sed 's/(.*)$//'; }
  # The encoder's picture size (a push may be larger than the canvas the file takes).
  v=$(grep -oE '\] [0-9]+x[0-9]+@' <<<"$enc" | head -n 1 | tr -d '] @'); [ -n "$v" ] && echo "-s $v"
  v=$(field preset); echo "-preset ${v:-faster}"
  v=$(field tune); [ -n "$v" ] && [ "$v" != none ] && echo "-tune $v"
  # The program names the x264 profile (high for files, main for pushes); its line
  # shows the codec context's number, -99 when unset.
  v=$(field profile)
  if [ -n "$v" ] && [ "$v" != -99 ]; then echo "-profile:v $v"
  elif grep -q 'preset=[a-z]*(rtmp)' <<<"$enc"; then echo "-profile:v main"
  else echo "-profile:v high"; fi
  v=$(field crf); [ -n "$v" ] && [ "$v" != none ] && echo "-crf $v"
  v=$(field bv); [ -n "$v" ] && [ "$v" != none ] && echo "-b:v $v"
  v=$(field maxrate); [ -n "$v" ] && [ "$v" != 0 ] && echo "-maxrate $v"
  v=$(field bufsize); [ -n "$v" ] && [ "$v" != 0 ] && echo "-bufsize $v"
  v=$(field gop); [ -n "$v" ] && [ "$v" -gt 0 ] 2>/dev/null && echo "-g $v"
  v=$(field 'max_b_frames'); echo "-bf ${v:-0}"
  v=$(field 'thread_count'); [ -n "$v" ] && echo "-threads $v"
  # The threads' kind (libavcodec's flags: 1 frame, 2 slice), the macroblock tree and the
  # x264 parameters past the wrapper's options (the lookahead).
  v=$(field 'thread_type')
  case "$v" in 1) echo "-thread_type frame" ;; 2) echo "-thread_type slice" ;; 3) echo "-thread_type slice+frame" ;; esac
  v=$(field mbtree); case "$v" in 0 | 1) echo "-mbtree $v" ;; esac
  v=$(field x264_params); [ -n "$v" ] && [ "$v" != none ] && echo "-x264-params $v"
  v=$(field pix_fmt); echo "-pix_fmt ${v:-yuv420p}"
}

# Cycle $2 of the reference of scenario $1: the inputs alone, the recording, the
# recording plus the push, with $3 new pictures a second (testsrc2 at that rate, each
# picture repeated to the camera's rate as the program's canvas repeats its pictures),
# into files named with the tag $4. Each "<elapsed s> <user s> <system s> <max RSS kB>".
run_ffmpeg() {
  local scenario=$1 i=$2 rate=$3 tag=$4 dir="$work/ffmpeg-$scenario" width height fps
  read -r width height fps <"$work/program-$scenario/camera"
  mkdir -p "$dir"
  local video="testsrc2=size=${width}x${height}:rate=$rate,fps=$fps,format=nv12,realtime"
  local audio="sine=frequency=440:sample_rate=48000,aformat=channel_layouts=mono,arealtime"
  encoder_options "$(cat "$work/program-$scenario/enc")" | tr '\n' ' ' >"$dir/options"
  encoder_options "$(cat "$work/program-$scenario/enc-rtmp")" | tr '\n' ' ' >"$dir/options-rtmp"
  local in=(-hide_banner -loglevel error -nostdin -f lavfi -i "$video" -f lavfi -i "$audio")
  echo "$scenario ffmpeg $i, $rate new pictures/s: load $(loadavg)"
  /usr/bin/time -f '%e %U %S %M' -o "$dir/source-$tag$i.time" ffmpeg "${in[@]}" -t "$SOURCE_S" -f null - \
    2>"$dir/source-$tag$i.log"
  # shellcheck disable=SC2046
  /usr/bin/time -f '%e %U %S %M' -o "$dir/record-$tag$i.time" ffmpeg "${in[@]}" -t "$WINDOW_S" \
    -map 0:v -map 1:a -c:v libx264 $(cat "$dir/options") -c:a aac -y "$dir/record-$tag$i.mp4" 2>"$dir/record-$tag$i.log"
  # shellcheck disable=SC2046
  /usr/bin/time -f '%e %U %S %M' -o "$dir/live-$tag$i.time" ffmpeg "${in[@]}" -t "$WINDOW_S" \
    -map 0:v -map 1:a -c:v libx264 $(cat "$dir/options") -c:a aac -y "$dir/live-$tag$i.mp4" \
    -map 0:v -map 1:a -c:v libx264 $(cat "$dir/options-rtmp") -c:a aac -t "$WINDOW_S" -f flv \
    "rtmp://127.0.0.1:$rtmp_port/live/REF-$scenario-r$run-$tag$i" 2>"$dir/live-$tag$i.log"
  echo "$scenario ffmpeg $i: load $(loadavg) (end)"
}

calc() { awk "BEGIN { $1 }"; }
ratio() { calc "a = $1; b = $2; if (b > 0) printf \"%.2f\", a / b; else print \"n/a\""; }
# "median min max" of the numbers on stdin.
spread() { sort -g | awk '{ v[NR] = $1 } END { if (!NR) { print "0 0 0"; exit }
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'; }
# Pictures of the file $1 that differ from the one before (ffmpeg's mpdecimate keeps them).
distinct() {
  [ -n "$1" ] && [ -f "$1" ] || { echo 0; return; }
  ffmpeg -hide_banner -nostdin -i "$1" -map 0:v -vf mpdecimate -f null - 2>&1 | grep -oE 'frame= *[0-9]+' | tail -n 1 |
    grep -oE '[0-9]+' || echo 0
}

# The record and live windows of the program's run in $1, in their order, with their
# files: "<kind> <n> <secs> <tree ms> <born ms> <tap ms> <peak kB> <frames> <packets>
# <file s> <distinct> <tree rate of the preview windows either side, ms/s> <push packets>
# <push s>".
outputs() {
  local p=$1 k=0 l=0 kind n secs tree born tap shared peak x names f pk d u prev next pf
  while read -r kind n secs tree born tap shared peak x names; do
    [ "$kind" = preview ] && continue
    k=$((k + 1))
    f=$(sed -n "${k}p" "$p/files")
    pk=$(packets "$f") d=$(duration "$f") u=$(distinct "$f")
    # Tree rates of the preview windows before and after this one.
    read -r prev next < <(awk -v k="$kind" -v n="$n" '
      $1 == "preview" { r = $4 / $3; if (found && !after) { after = r } else if (!found) before = r }
      $1 == k && $2 == n { found = 1 }
      END { if (!after) after = before; printf "%.1f %.1f\n", before, after }' "$p/windows")
    pf="0 0"
    if [ "$kind" = live ]; then
      l=$((l + 1))
      f=$(sed -n "${l}p" "$p/pushes")
      pf="$(packets "$f") $(duration "$f")"
    fi
    echo "$kind $n $secs $tree $born $tap $peak $(calc "printf \"%.1f\", ($d > 0 ? $pk * $secs / $d : 0)") $pk $d $u $prev $next $pf"
  done <"$p/windows"
}

# "<ms per encoded frame> <max RSS kB>" of the reference run $1 (kind-tag-cycle), net of the
# inputs' rate of the same cycle.
reference_figure() {
  local f=$1 kind=$2 tag=$3 i=$4 re ru rs rm se su ss sm n
  [ -s "$f/$kind-$tag$i.time" ] && [ -s "$f/source-$tag$i.time" ] || { echo "0 0"; return; }
  read -r re ru rs rm < <(tail -n 1 "$f/$kind-$tag$i.time")
  read -r se su ss sm < <(tail -n 1 "$f/source-$tag$i.time")
  n=$(packets "$f/$kind-$tag$i.mp4")
  calc "n = $n; net = ($ru + $rs) * 1000 - ($su + $ss) * 1000 / $se * $re; printf \"%.2f %d\", (n > 0 ? net / n : 0), $rm"
}

row() { printf '%-14s %-24s %24s %24s %7s  %-26s %s\n' "$@" >>"$rows"; }
mib() { calc "printf \"%.0f\", $1 / 1024"; }

start_rtmp_server "$rtmp"
status=0
cores=$(nproc)
# "<scenario>|<measure>|<figure>|<ok or over>" of every run, for the spread over the runs.
verdicts=$root/verdicts
: >"$verdicts"
judged() { echo "$1|$2|$3|$4" >>"$verdicts"; }
for run in $(seq "$RUNS"); do
work=$root/run$run
mkdir -p "$work"
rows="$work/rows"
: >"$rows"
: >"$work/details"
echo "run $run of $RUNS: load $(loadavg)"
for scenario in $SCENARIOS; do
  p="$work/program-$scenario" b="$work/bare-$scenario" f="$work/ffmpeg-$scenario"
  if ! run_program "$scenario"; then
    row "$scenario" "-" "the program's run failed" "" "" "" ""; status=1
    judged "$scenario" "the program's run" n/a over; continue
  fi
  run_bare "$scenario" || true
  run_bare_canvas "$scenario" || true
  outputs "$p" >"$p/outputs"
  read -r width height fps <"$p/camera"
  nfiles=$(wc -l <"$p/files") npushes=$(wc -l <"$p/pushes")
  if [ "$nfiles" != $((2 * CYCLES)) ] || [ "$npushes" != "$CYCLES" ]; then
    echo "  $scenario: $nfiles recordings and $npushes pushes for $CYCLES cycles" >>"$work/details"; status=1
  fi
  for i in $(seq "$CYCLES"); do
    # New pictures a second of this cycle's recording (ours), for the matched reference.
    rate=$(awk -v i="$i" '$1 == "record" && $2 == i { printf "%.1f", ($10 > 0 ? $11 / $10 : 0) }' "$p/outputs")
    calc "exit !(${rate:-0} >= 1)" || rate=1
    run_ffmpeg "$scenario" "$i" "$rate" same || true
    run_ffmpeg "$scenario" "$i" "$fps" full || true
  done

  # Preview: the tree's CPU rate of the preview windows over their shown frames.
  read -r ours_pre ours_fps < <(paste -d' ' <(awk '$1 == "preview"' "$p/windows") <(awk '$1 == "preview"' "$p/frames") |
    awk '{ cpu += $4 / $3 * $(NF - 1); shown += $(NF - 3); secs += $(NF - 1) }
      END { printf "%.2f %.1f\n", (shown > 0 ? cpu / shown : 0), (secs > 0 ? shown / secs : 0) }')
  bare_pre=0 bare_fps=0 bare_detail="no run"
  if [ -s "$b/frames" ]; then
    read -r bt1 bc1 bx1 <"$b/s1"; read -r bt2 bc2 bx2 <"$b/s2"
    read -r bshown bswaps bsecs <"$b/frames"
    bare_rate=$(calc "printf \"%.3f\", ($bc2 - $bc1) * 1000 / ($bt2 - $bt1)")
    bare_fps=$(calc "printf \"%.1f\", ($bsecs > 0 ? $bshown / $bsecs : 0)")
    bare_pre=$(calc "printf \"%.2f\", ($bshown > 0 ? $bare_rate * $bsecs / $bshown : 0)")
    bare_detail="cpu $((bc2 - bc1)) ms in $(calc "printf \"%.1f\", ($bt2 - $bt1) / 1000") s ($(calc "printf \"%.2f\", $bare_rate / 1000") cores), $bshown shown of $bswaps swaps in ${bsecs} s, X server $((bx2 - bx1)) ms"
  fi
  # The same reference against libobs composing the canvas alone: the floor under ours.
  c="$work/canvas-$scenario" canvas_pre=0 canvas_fps=0 canvas_detail="no run"
  if [ -s "$c/frames" ]; then
    read -r ct1 cc1 cx1 <"$c/s1"; read -r ct2 cc2 cx2 <"$c/s2"
    read -r crendered clagged csecs <"$c/frames"
    canvas_fps=$(calc "printf \"%.1f\", ($csecs > 0 ? $crendered / $csecs : 0)")
    canvas_pre=$(calc "printf \"%.2f\", ($crendered > 0 ? ($cc2 - $cc1) / $crendered : 0)")
    canvas_detail="cpu $((cc2 - cc1)) ms in $(calc "printf \"%.1f\", ($ct2 - $ct1) / 1000") s ($(calc "printf \"%.2f\", ($cc2 - $cc1) / ($ct2 - $ct1)") cores), $crendered frames rendered and $clagged lagged in ${csecs} s, X server $((cx2 - cx1)) ms"
  fi
  # libobs's conversion of its canvas for an output (NV12 and read-back, on llvmpipe):
  # the bare canvas taking it against rendering only; ours, the rise of the llvmpipe
  # threads (libobs's pool and the window's) in the record windows over the preview's.
  conv_ours=n/a conv_ref=n/a conv_detail="no run"
  if [ -s "$c/s4" ]; then
    read -r ct3 cc3 cx3 <"$c/s3"; read -r ct4 cc4 cx4 <"$c/s4"
    read -r cp1 <"$c/p1"; read -r cp2 <"$c/p2"; read -r cp3 <"$c/p3"; read -r cp4 <"$c/p4"
    conv_ref=$(calc "printf \"%.2f\", ($cc4 - $cc3) / ($ct4 - $ct3) - ($cc2 - $cc1) / ($ct2 - $ct1)")
    conv_pool=$(calc "printf \"%.2f\", ($cp4 - $cp3) / ($ct4 - $ct3) - ($cp2 - $cp1) / ($ct2 - $ct1)")
    conv_frames=$(paste -d' ' "$c/f3" "$c/f4" | awk '{ printf "%d", $7 - $3 }')
    conv_fps=$(calc "printf \"%.1f\", $conv_frames * 1000 / ($ct4 - $ct3)")
    conv_detail="bare libobs canvas taking its NV12 canvas: +$conv_ref cores over rendering only (its llvmpipe pool +$conv_pool), $(calc "printf \"%.2f\", ($conv_fps > 0 ? $conv_ref * 1000 / $conv_fps : 0)") ms per frame at $conv_fps rendered fps"
  fi
  read -r pool_pre pool_rec < <(awk '$1 ~ /^llvmpipe-/ { for (i = 2; i < NF; i += 2) r[$i] += $(i + 1) }
    END { printf "%.2f %.2f\n", r["preview"] / 1000, r["record"] / 1000 }' "$p/shared")
  conv_ours=$(calc "printf \"%.2f\", $pool_rec - $pool_pre")
  # Judged against the floor: libobs composing the canvas alone plus the bare window.
  floor_pre=$(calc "printf \"%.2f\", $canvas_pre + $bare_pre")
  pre_ratio=$(ratio "$ours_pre" "$floor_pre")
  pre_verdict=ok
  { [ "$canvas_pre" != 0 ] && [ "$pre_ratio" != n/a ] && calc "exit !($pre_ratio <= 1.0 && $ours_fps >= 29.5)"; } ||
    { pre_verdict=over; status=1; }
  judged "$scenario" "preview ms/shown frame" "$pre_ratio" "$pre_verdict"
  judged "$scenario" "preview shown fps" "$ours_fps" "$pre_verdict"
  row "$scenario" "preview ms/shown frame" "$ours_pre" "$floor_pre" "$pre_ratio" "<= 1.0, ours >= 29.5 fps" \
    "$pre_verdict (shown fps ours $ours_fps, reference $bare_fps; reference = canvas + bare window)"
  row "$scenario" "bare window ms/shown" "$ours_pre" "$bare_pre" "$(ratio "$ours_pre" "$bare_pre")" "(not a bar)" \
    "(the bare window alone)"
  row "$scenario" "libobs canvas ms/frame" "$canvas_pre" "$bare_pre" "$(ratio "$canvas_pre" "$bare_pre")" "(not a bar: the floor)" \
    "(rendered fps $canvas_fps, reference shown fps $bare_fps)"
  row "$scenario" "output conversion cores" "$conv_ours" "$conv_ref" "$(ratio "$conv_ours" "$conv_ref")" \
    "(not a bar)" "(ours: llvmpipe threads $pool_pre cores in preview, $pool_rec recording; not in the record row)"
  echo "  $scenario libobs output conversion while recording: $conv_detail; ours' llvmpipe threads $pool_pre cores in the preview windows, $pool_rec in the record windows" >>"$work/details"

  for kind in record live; do
    # Ours by threads and by tree, per encoded frame of the file, over the cycles.
    thr=$(awk -v k="$kind" '$1 == k && $8 > 0 { printf "%.2f\n", ($5 + $6) / $8 }' "$p/outputs" | spread)
    tree=$(awk -v k="$kind" '$1 == k && $8 > 0 { printf "%.2f\n", ($4 - ($12 + $13) / 2 * $3) / $8 }' "$p/outputs" | spread)
    same=$(for i in $(seq "$CYCLES"); do reference_figure "$f" "$kind" same "$i" | cut -d' ' -f1; done | spread)
    full=$(for i in $(seq "$CYCLES"); do reference_figure "$f" "$kind" full "$i" | cut -d' ' -f1; done | spread)
    read -r tm tl th <<<"$thr"; read -r sm sl sh <<<"$same"; read -r fm fl fh <<<"$full"; read -r em el eh <<<"$tree"
    r=$(ratio "$tm" "$sm")
    verdict=ok
    { [ "$r" != n/a ] && calc "exit !($r <= 1.0)"; } || { verdict=over; status=1; }
    # Like for like only if both files carry the same x264 options.
    differ=none
    [ "$kind" = record ] && differ=$(x264_options_differ "$(head -n 1 "$p/files")" "$f/record-same1.mp4")
    [ "$differ" = none ] || { verdict="over; not like for like: $differ"; status=1; }
    judged "$scenario" "$kind ms/encoded frame" "$r" "${verdict%% *}"
    # Sound only if the spreads are small against the gap to the bar.
    calc "exit !($tm > 0 && ($th - $tl) / $tm > 0.25)" && verdict="$verdict (ours spread over 25 %)"
    calc "exit !($sm > 0 && ($sh - $sl) / $sm > 0.25)" && verdict="$verdict (reference spread over 25 %)"
    [ "$kind" = live ] && [ "$npushes" != "$CYCLES" ] &&
      verdict="$verdict; not sound: $npushes publications of the push in $CYCLES windows (it reconnected)"
    [ "$kind" = record ] && [ "$nfiles" != $((2 * CYCLES)) ] && verdict="$verdict; not sound: $nfiles files"
    row "$scenario" "$kind ms/encoded frame" "$tm ($tl-$th)" "$sm ($sl-$sh)" "$r" "<= 1.0" "$verdict"
    {
      echo "  $scenario $kind: ours by tree $em ($el-$eh) ms/frame; reference with $fps new pictures/s $fm ($fl-$fh) ms/frame, ratio $(ratio "$tm" "$fm")"
      awk -v k="$kind" -v s="$scenario" -v c="$cores" '$1 == k {
        printf "  %s ours %s %d: %.1f s, cpu %d ms (%.2f cores), threads born %d ms + libobs video and graphics rise %d ms, preview either side %.2f/%.2f cores, %.0f of %d frames (%d new pictures in %.1f s of file)", s, k, $2, $3, $4, $4 / $3 / 1000, $5, $6, $12 / 1000, $13 / 1000, $8, $9, $11, $10
        if (k == "live") printf ", push %d packets in %.1f s", $14, $15
        if ($4 / $3 >= 800 * c) printf "; over 80 %% of the %d cores: the preview share and the encoders are squeezed", c
        printf "\n" }' "$p/outputs"
      awk -v k="$kind" -v s="$scenario" '$1 == k { printf "  %s ours %s %d born threads: %s\n", s, k, $2, $NF }' "$p/windows"
      for i in $(seq "$CYCLES"); do
        for tag in same full; do
          [ -s "$f/$kind-$tag$i.time" ] || continue
          read -r re ru rs rm < <(tail -n 1 "$f/$kind-$tag$i.time")
          read -r se su ss sm < <(tail -n 1 "$f/source-$tag$i.time")
          echo "  $scenario ffmpeg $kind $i ($tag): cpu $(calc "printf \"%.0f\", ($ru + $rs) * 1000") ms in $re s, inputs alone $(calc "printf \"%.0f\", ($su + $ss) * 1000") ms in $se s, $(packets "$f/$kind-$tag$i.mp4") frames ($(distinct "$f/$kind-$tag$i.mp4") new pictures), max RSS $(mib "$rm") MiB, $(reference_figure "$f" "$kind" "$tag" "$i" | cut -d' ' -f1) ms/frame"
        done
      done
    } >>"$work/details"
  done

  # Peak resident set per window kind: the sum of the program's processes' VmHWM (the
  # peak of each process in the window); the reference's max RSS from /usr/bin/time.
  ours_peaks=$(for kind in preview record live; do
    awk -v k="$kind" '$1 == k && $8 > m { m = $8 } END { printf "%.0f ", m / 1024 }' "$p/windows"; done)
  ref_peaks=$(for kind in source record live; do
    for i in $(seq "$CYCLES"); do tail -n 1 "$f/$kind-same$i.time" 2>/dev/null | awk '{ print $4 }'; done |
      sort -n | tail -n 1 | awk '{ printf "%.0f ", $1 / 1024 }'; done)
  row "$scenario" "peak RSS MiB" "$(echo "$ours_peaks" | awk '{ print $1 "/" $2 "/" $3 }')" \
    "$(echo "$ref_peaks" | awk '{ print $1 "/" $2 "/" $3 }')" "" "preview|inputs/record/live" "(not a bar here)"
  {
    echo "  $scenario bare libobs canvas of the camera's size, rendering only: $canvas_detail"
    echo "  $scenario preview: $(awk '$1 == "preview"' "$p/frames" | awk '{ s += $3; n += $4; t += $5 } END { printf "%d shown of %d swaps in %.1f s", s, n, t }') of the probe; bare_preview $(tr ' ' x <"$p/item") window, picture $BARE_FILL: $bare_detail"
    echo "  $scenario ours X server ms per window: $(awk '{ printf "%s%d %d, ", $1, $2, $9 }' "$p/windows")"
    echo "  $scenario ffmpeg ${width}x${height}@$fps options: file $(cat "$f/options" 2>/dev/null); push $(cat "$f/options-rtmp" 2>/dev/null)"
    echo "  $scenario shared threads' CPU, ms per s by window kind: $(head -n 8 "$p/shared" | tr '\n' ';')"
    echo "  $scenario x264 options of the file, ours | reference where they differ: $(x264_options_differ "$(head -n 1 "$p/files")" "$f/record-same1.mp4")"
    echo "  $scenario x264 options of the push, ours | reference where they differ: $(x264_options_differ "$(head -n 1 "$p/pushes")" "$(ls "$rtmp/live"/REF-"$scenario"-r"$run"-same1*.flv 2>/dev/null | head -n 1)")"
  } >>"$work/details"
done

echo
printf '%-14s %-24s %24s %24s %7s  %-26s %s\n' scenario measure ours reference ratio bar verdict
cat "$rows"
echo "(median (min-max) over $CYCLES cycles of $WINDOW_S s windows, after $WARM_S s start-up; ours: CPU of the threads the"
echo " recording or push started plus the rise of libobs' video and graphics threads; the reference with ours' new pictures a second; $cores cores;"
echo " load at the end $(loadavg))"
cat "$work/details"
done

# Each judged row over the runs: every run's figure, their spread, and ok only if every
# run was.
echo
echo "over $RUNS runs:"
awk -F'|' '{ k = $1 "|" $2; if (!(k in seen)) { seen[k] = 1; order[++n] = k }
    v[k] = v[k] " " $3; if ($3 != "n/a" && (!(k in lo) || $3 + 0 < lo[k])) lo[k] = $3 + 0
    if ($3 != "n/a" && (!(k in hi) || $3 + 0 > hi[k])) hi[k] = $3 + 0; if ($4 != "ok") bad[k] = 1 }
  END { for (i = 1; i <= n; i++) { k = order[i]; split(k, a, "|")
      printf "%-14s %-24s runs%s; spread %s-%s; %s\n", a[1], a[2], v[k], (k in lo ? lo[k] : "n/a"),
        (k in hi ? hi[k] : "n/a"), (k in bad ? "over in some run" : "ok in every run") } }' "$verdicts"
exit $status
