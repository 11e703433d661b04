#!/usr/bin/env bash
# CPU cost of the program against bare pipelines doing the same work, in one run.
#
# For each scenario (gimbal-camera, then two-cameras), interleaved:
#   ours     the program under its own virtual X server with the simulated cameras, driven
#            by a QML driver: WARM_S seconds of preview not counted (start-up), PREVIEW_S
#            seconds of preview, then RECORD_S seconds of recording. The CPU time (utime +
#            stime + that of reaped children, /proc/<pid>/stat) of the program's process
#            tree is read at the start and end of each part. Shown preview frames are the
#            swaps of its window that showed a new canvas picture, from the frame probe's
#            5 s summaries in its log (n - nf0); encoded frames are the video packets of
#            the recorded file (ffprobe -count_packets).
#   preview  bare_preview (a Qt Quick window with a VideoOutput, fed by the same generated
#            picture) at the size of the program's preview item, WARM_S + PREVIEW_S
#            seconds; its CPU per swap that followed a new frame, from its "frames" lines.
#   record   ffmpeg reading the camera's picture (lavfi testsrc2 of the camera's size, rate
#            and pixel format, paced by realtime) and a sine, encoding with libx264 with the
#            values of the program's [ENC-PARAMS] line and AAC, RECORD_S seconds into an
#            MP4; its CPU from /usr/bin/time, its frames by ffprobe.
# The recording's cost is net of what was there without it: ours minus the preview part's
# CPU rate times the recording's length, the reference minus the rate of ffmpeg only
# generating the same inputs (SOURCE_S seconds, into the null muxer).
# Targets: preview at most 1.5 times the reference per shown frame and ours at 29 fps
# shown or more; recording at most 1.2 times the reference per encoded frame.
# The CPU of each side's X server is printed apart (not in the ratios).
#
#   taskset -c 8-14 bash bench/av/bench_program_cpu.sh            (40 s + 40 s per part)
#   PREVIEW_S=20 RECORD_S=20 KEEP_WORK=1 bash bench/av/bench_program_cpu.sh
# Environment: BUILD (default build/default), BARE (bare_preview to
# use), SCENARIOS, PREVIEW_S, RECORD_S, WARM_S (10), SOURCE_S (10), KEEP_WORK=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/av/program_driver.sh

PREVIEW_S=${PREVIEW_S:-40}
RECORD_S=${RECORD_S:-40}
WARM_S=${WARM_S:-10}
SOURCE_S=${SOURCE_S:-10}
BUILD=${BUILD:-build/default}
# Absolute paths: the processes are found by them, apart from other runs on the machine.
PROGRAM=$(realpath "$BUILD/bin/vantrel-studio")
BARE=$(realpath "${BARE:-$BUILD/bench/bin/bare_preview}")
SCENARIOS=${SCENARIOS:-"gimbal-camera two-cameras"}
HZ=$(getconf CLK_TCK)

command -v xvfb-run >/dev/null && command -v ffprobe >/dev/null && [ -x /usr/bin/time ] || bash scripts/install-deps.sh
for f in "$PROGRAM" "$BARE" /usr/bin/time; do
  [ -x "$f" ] || { echo "missing $f" >&2; exit 2; }
done
export TZ=UTC

work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] && echo "work folder: $work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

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

# Marks are whole seconds since the epoch (d.mark is an int).
driver() {
  local now='Math.floor(Date.now() / 1000)'
  program_driver "\
      if (d.phase === 0 && d.cameraReady) {
        d.phase = 1; d.mark = $now; console.info('[drive] phase warm')
      } else if (d.phase === 1 && $now - d.mark >= $WARM_S) {
        d.phase = 2; d.mark = $now; console.info('[drive] phase preview')
      } else if (d.phase === 2 && $now - d.mark >= $PREVIEW_S) {
        d.phase = 3; console.info('[drive] phase starting'); outputFlowVM.toggleRecording()
      } else if (d.phase === 3 && recordVM.recording) {
        d.phase = 4; d.mark = $now; console.info('[drive] phase recording')
      } else if (d.phase === 4 && $now - d.mark >= $RECORD_S) {
        d.phase = 5; console.info('[drive] phase stopping'); outputFlowVM.toggleRecording()
      } else if (d.phase === 5 && !recordVM.recording) {
        d.phase = 6; console.info('[drive] phase done')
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
  local runner=$! pid xs ok=1
  pid=$(started_by "$runner" "$PROGRAM" || true)
  [ -n "$pid" ] || { echo "the program did not start" >&2; cat "$dir/out.log" >&2; return 1; }
  xs=$(xserver_of "$runner")
  local log="$dir/out.log"
  wait_for "$log" '\[drive\] phase preview' $((WARM_S + 180)) "$pid" && sample "$pid" "$xs" >"$dir/s1" || ok=0
  [ $ok = 1 ] && wait_for "$log" '\[drive\] phase starting' $((PREVIEW_S + 30)) "$pid" && sample "$pid" "$xs" >"$dir/s2" || ok=0
  [ $ok = 1 ] && wait_for "$log" '\[drive\] phase done' $((RECORD_S + 60)) "$pid" && sample "$pid" "$xs" >"$dir/s3" || ok=0
  [ $ok = 1 ] || { echo "the program did not finish its parts" >&2; tail -50 "$log" >&2; }
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  echo "$scenario ours: load $(loadavg) (end)"
  [ $ok = 1 ] || return 1
  # Shown frames of the preview part, and of the recording part (to see whether the
  # preview kept its pace while recording).
  probe_frames "$log" "$(cut -d' ' -f1 "$dir/s1")" "$(cut -d' ' -f1 "$dir/s2")" >"$dir/frames"
  probe_frames "$log" "$(cut -d' ' -f1 "$dir/s2")" "$(cut -d' ' -f1 "$dir/s3")" >"$dir/frames-recording"
  # The camera's picture, the preview item's size, the file encoder's parameters.
  grep -a -oE 'testsrc2=size=[0-9]+x[0-9]+:rate=[0-9]+' "$log" | tail -n 1 |
    sed -E 's/testsrc2=size=([0-9]+)x([0-9]+):rate=([0-9]+)/\1 \2 \3/' >"$dir/camera"
  [ -s "$dir/camera" ] || echo "1920 1080 30" >"$dir/camera"
  grep -a -oE 'initObsSide: RESIZE widget= [0-9]+ x [0-9]+' "$log" | tail -n 1 | awk '{ print $4, $6 }' >"$dir/item"
  [ -s "$dir/item" ] || echo "1440 760" >"$dir/item"
  grep -a -oE '\[ENC-PARAMS\] .*preset=[a-z]+\(file\).*' "$log" | tail -n 1 >"$dir/enc" || true
  [ -s "$dir/enc" ] || { echo "no [ENC-PARAMS] line for the file in the program's log" >&2; return 1; }
  local file
  file=$(ls "$dir/rec"/*.mp4 2>/dev/null | head -n 1 || true)
  echo "${file:-}" >"$dir/file"
  packets "$file" >"$dir/encoded"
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
        if ($i ~ /fps$/) fps = $i + 0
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

run_bare() {
  local scenario=$1 dir="$work/bare-$scenario" width height fps iw ih
  read -r width height fps <"$work/program-$scenario/camera"
  read -r iw ih <"$work/program-$scenario/item"
  program_home "$dir"
  echo "$scenario bare_preview: load $(loadavg)"
  HOME="$dir/home" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/tmp" XDG_CONFIG_HOME="$dir/config" \
    XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$BARE" "$width" "$height" "$fps" "$iw" "$ih" >"$dir/out.log" 2>"$dir/err.log" &
  local runner=$! pid xs ok=1
  pid=$(started_by "$runner" "$BARE" || true)
  [ -n "$pid" ] || { echo "bare_preview did not start" >&2; cat "$dir/err.log" >&2; return 1; }
  xs=$(xserver_of "$runner")
  if wait_for "$dir/out.log" '^first-frame' 60 "$pid"; then
    sleep "$WARM_S"
    sample "$pid" "$xs" >"$dir/s1"
    grep '^frames' "$dir/out.log" | tail -n 1 >"$dir/f1"
    sleep "$PREVIEW_S"
    sample "$pid" "$xs" >"$dir/s2"
    grep '^frames' "$dir/out.log" | tail -n 1 >"$dir/f2"
  else
    ok=0
    echo "bare_preview showed no frame" >&2
  fi
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  echo "$scenario bare_preview: load $(loadavg) (end)"
  [ $ok = 1 ] || return 1
  [ -s "$dir/f1" ] && [ -s "$dir/f2" ] || { echo "$BARE prints no frames lines: build bare_preview of this tree and give it as BARE" >&2; return 1; }
  # Shown frames, swaps and seconds between the two "frames" lines.
  paste -d' ' "$dir/f1" "$dir/f2" | awk '{ printf "%d %d %.3f\n", $8 - $4, $7 - $3, ($6 - $2) / 1000 }' >"$dir/frames"
}

# The ffmpeg options of the [ENC-PARAMS] line $1 (x264 through libx264).
encoder_options() {
  local enc=$1 v
  field() { grep -oE "(^| )$1(\([a-z]+\))?=[^ ]+" <<<"$enc" | head -n 1 | cut -d= -f2- | sed 's/(.*)$//'; }
  v=$(field preset); echo "-preset ${v:-faster}"
  v=$(field tune); [ -n "$v" ] && [ "$v" != none ] && echo "-tune $v"
  v=$(field profile); [ -n "$v" ] && [ "$v" != -99 ] && echo "-profile:v $v"
  v=$(field crf); [ -n "$v" ] && [ "$v" != none ] && echo "-crf $v"
  v=$(field bv); [ -n "$v" ] && [ "$v" != none ] && echo "-b:v $v"
  v=$(field maxrate); [ -n "$v" ] && [ "$v" != 0 ] && echo "-maxrate $v"
  v=$(field bufsize); [ -n "$v" ] && [ "$v" != 0 ] && echo "-bufsize $v"
  v=$(field gop); [ -n "$v" ] && [ "$v" -gt 0 ] 2>/dev/null && echo "-g $v"
  v=$(field 'max_b_frames'); echo "-bf ${v:-0}"
  v=$(field 'thread_count'); [ -n "$v" ] && echo "-threads $v"
  v=$(field pix_fmt); echo "-pix_fmt ${v:-yuv420p}"
}

run_ffmpeg() {
  local scenario=$1 dir="$work/ffmpeg-$scenario" width height fps
  read -r width height fps <"$work/program-$scenario/camera"
  mkdir -p "$dir"
  local video="testsrc2=size=${width}x${height}:rate=$fps,format=nv12,realtime"
  local audio="sine=frequency=440:sample_rate=48000,aformat=channel_layouts=mono,arealtime"
  # shellcheck disable=SC2046
  encoder_options "$(cat "$work/program-$scenario/enc")" | tr '\n' ' ' >"$dir/options"
  echo "$scenario ffmpeg: load $(loadavg)"
  # The inputs alone, for the share of generating them.
  /usr/bin/time -f '%e %U %S' -o "$dir/source.time" ffmpeg -hide_banner -loglevel error -nostdin \
    -f lavfi -i "$video" -f lavfi -i "$audio" -t "$SOURCE_S" -f null - 2>"$dir/source.log"
  # shellcheck disable=SC2046
  /usr/bin/time -f '%e %U %S' -o "$dir/record.time" ffmpeg -hide_banner -loglevel error -nostdin \
    -f lavfi -i "$video" -f lavfi -i "$audio" -t "$RECORD_S" \
    -c:v libx264 $(cat "$dir/options") -c:a aac -y "$dir/reference.mp4" 2>"$dir/record.log"
  echo "$scenario ffmpeg: load $(loadavg) (end)"
  packets "$dir/reference.mp4" >"$dir/encoded"
}

calc() { awk "BEGIN { $1 }"; }
ratio() { calc "a = $1; b = $2; if (b > 0) printf \"%.2f\", a / b; else print \"n/a\""; }

rows="$work/rows"
: >"$rows"
status=0
for scenario in $SCENARIOS; do
  p="$work/program-$scenario" b="$work/bare-$scenario" f="$work/ffmpeg-$scenario"
  if ! run_program "$scenario"; then
    printf '%-14s %-8s %s\n' "$scenario" "-" "the program's run failed" >>"$rows"; status=1; continue
  fi
  run_bare "$scenario" || true
  run_ffmpeg "$scenario" || true

  read -r t1 c1 x1 <"$p/s1"; read -r t2 c2 x2 <"$p/s2"; read -r t3 c3 x3 <"$p/s3"
  read -r shown swaps secs windows <"$p/frames"
  pre_s=$(calc "printf \"%.3f\", ($t2 - $t1) / 1000")
  rec_s=$(calc "printf \"%.3f\", ($t3 - $t2) / 1000")
  pre_rate=$(calc "printf \"%.3f\", ($c2 - $c1) / $pre_s")
  ours_fps=$(calc "printf \"%.1f\", ($secs > 0 ? $shown / $secs : 0)")
  ours_pre=$(calc "printf \"%.2f\", ($shown > 0 ? $pre_rate * $secs / $shown : 0)")
  encoded=$(cat "$p/encoded")
  read -r rshown _ rsecs _ <"$p/frames-recording"
  rec_fps=$(calc "printf \"%.1f\", ($rsecs > 0 ? $rshown / $rsecs : 0)")
  rec_net=$(calc "printf \"%.0f\", ($c3 - $c2) - $pre_rate * $rec_s")
  ours_rec=$(calc "printf \"%.2f\", ($encoded > 0 ? $rec_net / $encoded : 0)")

  bare_pre=0 bare_fps=0 bare_detail="no run"
  if [ -s "$b/frames" ]; then
    read -r bt1 bc1 bx1 <"$b/s1"; read -r bt2 bc2 bx2 <"$b/s2"
    read -r bshown bswaps bsecs <"$b/frames"
    bare_rate=$(calc "printf \"%.3f\", ($bc2 - $bc1) * 1000 / ($bt2 - $bt1)")
    bare_fps=$(calc "printf \"%.1f\", ($bsecs > 0 ? $bshown / $bsecs : 0)")
    bare_pre=$(calc "printf \"%.2f\", ($bshown > 0 ? $bare_rate * $bsecs / $bshown : 0)")
    bare_detail="cpu $((bc2 - bc1)) ms in $(calc "printf \"%.1f\", ($bt2 - $bt1) / 1000") s ($(calc "printf \"%.2f\", $bare_rate / 1000") cores), $bshown shown of $bswaps swaps in ${bsecs} s, X server $((bx2 - bx1)) ms"
  fi

  ref_rec=0 ref_detail="no run"
  if [ -s "$f/record.time" ] && [ -s "$f/source.time" ]; then
    read -r re ru rs < <(tail -n 1 "$f/record.time")
    read -r se su ss < <(tail -n 1 "$f/source.time")
    ref_encoded=$(cat "$f/encoded")
    ref_net=$(calc "printf \"%.0f\", ($ru + $rs) * 1000 - ($su + $ss) * 1000 / $se * $re")
    ref_rec=$(calc "printf \"%.2f\", ($ref_encoded > 0 ? $ref_net / $ref_encoded : 0)")
    ref_detail="cpu $(calc "printf \"%.0f\", ($ru + $rs) * 1000") ms in $re s, inputs alone $(calc "printf \"%.0f\", ($su + $ss) * 1000") ms in $se s, $ref_encoded frames, net $ref_net ms"
  fi

  pre_ratio=$(ratio "$ours_pre" "$bare_pre")
  rec_ratio=$(ratio "$ours_rec" "$ref_rec")
  pre_verdict=ok rec_verdict=ok
  { [ "$pre_ratio" != n/a ] && calc "exit !($pre_ratio <= 1.5 && $ours_fps >= 29)"; } || { pre_verdict=over; status=1; }
  { [ "$rec_ratio" != n/a ] && calc "exit !($rec_ratio <= 1.2)"; } || { rec_verdict=over; status=1; }
  printf '%-14s %-22s %10s %10s %7s  %-30s %s\n' "$scenario" "preview ms/shown frame" "$ours_pre" "$bare_pre" \
    "$pre_ratio" "<= 1.5, ours >= 29 fps" "$pre_verdict (shown fps ours $ours_fps, reference $bare_fps)" >>"$rows"
  printf '%-14s %-22s %10s %10s %7s  %-30s %s\n' "$scenario" "record ms/encoded frame" "$ours_rec" "$ref_rec" \
    "$rec_ratio" "<= 1.2" "$rec_verdict" >>"$rows"
  {
    echo "  $scenario ours: preview cpu $((c2 - c1)) ms in $pre_s s ($(calc "printf \"%.2f\", $pre_rate / 1000") cores), $shown shown of $swaps swaps in ${secs} s ($windows probe windows), X server $((x2 - x1)) ms"
    echo "  $scenario ours: record cpu $((c3 - c2)) ms in $rec_s s ($(calc "printf \"%.2f\", ($c3 - $c2) / $rec_s / 1000") cores), net $rec_net ms, $encoded frames ($(basename "$(cat "$p/file")")), X server $((x3 - x2)) ms; preview $rec_fps fps shown while recording"
    calc "exit !(($c3 - $c2) / $rec_s >= 800 * $(nproc) && $rec_fps < 0.9 * $ours_fps)" &&
      echo "  $scenario ours: the program used over 80 % of the $(nproc) cores it may run on and its preview slowed while recording: the preview share subtracted is too large, the recording figure too small" || true
    echo "  $scenario bare_preview $(cat "$p/item" | tr ' ' x) window: $bare_detail"
    echo "  $scenario ffmpeg $(cat "$p/camera" | awk '{ print $1 "x" $2 "@" $3 }'): $ref_detail; options $(cat "$f/options" 2>/dev/null)"
  } >>"$work/details"
  # The x264 options each file was written with, where they differ (ours | reference).
  echo "  $scenario x264 options, ours | reference where they differ: $(x264_options_differ "$(cat "$p/file")" "$f/reference.mp4")" >>"$work/details"
done

echo
printf '%-14s %-22s %10s %10s %7s  %-30s %s\n' scenario measure ours reference ratio bar verdict
cat "$rows"
echo "($WARM_S s start-up not counted, $PREVIEW_S s preview, $RECORD_S s recording; CPU of each side's process tree)"
cat "$work/details" 2>/dev/null || true
exit $status
