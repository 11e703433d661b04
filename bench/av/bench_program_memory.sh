#!/usr/bin/env bash
# Memory of the program against a bare libobs pipeline doing the same work, in one run.
#
# For each scenario (gimbal-camera, then two-cameras): the program under its own virtual
# X server with the simulated cameras, PREVIEW_S seconds of preview, then OUTPUTS
# recordings of RECORD_S seconds each, then OUTPUTS pushes of RECORD_S seconds each to a
# custom RTMP destination (a private nginx on loopback, set up from its card as a user
# does), 2 s of preview between them; then obs_reference_pipeline (a libobs canvas of the
# same size, one FFmpeg source like the one camera the canvas shows, one recording with
# the x264 settings the program's file encoder logged) for PREVIEW_S and RECORD_S. The
# resident set of each side, its process and the processes it started (the reference
# muxes in a child of its own), is read from /proc twice a second: the peak of each part,
# the size at the end of the last recording (before it is stopped) and the size AFTER_S
# seconds after the last push stopped. The x264 options each file carries are compared at
# the end.
# The target: ours at most 1.3 times the reference, preview peak, peak and end of recording;
# AFTER_S seconds after the last stop at most 1.05 times the size just before the first
# recording.
#
#   bash bench/av/bench_program_memory.sh            (60 s + 6 x 30 s + 10 s per scenario)
#   PREVIEW_S=20 RECORD_S=10 bash bench/av/bench_program_memory.sh
#   WRAP="heaptrack -o /tmp/ours" KEEP_WORK=1 bash bench/av/bench_program_memory.sh
#                                                    (the program under a heap tracer)
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/av/program_driver.sh

PREVIEW_S=${PREVIEW_S:-60}
RECORD_S=${RECORD_S:-30}
AFTER_S=${AFTER_S:-10}
OUTPUTS=${OUTPUTS:-3}
BUILD=${BUILD:-build/default}
# Absolute paths: the processes are found by them, apart from other runs on the machine.
PROGRAM=$(realpath -m "$BUILD/bin/vantrel-studio")
REFERENCE=$(realpath -m "$BUILD/bench/bin/obs_reference_pipeline")
SCENARIOS=${SCENARIOS:-"gimbal-camera two-cameras"}

if [ ! -x "$PROGRAM" ] || [ ! -x "$REFERENCE" ]; then
  cmake --build "$BUILD" --target vantrel_studio obs_reference_pipeline -j "${JOBS:-8}"
fi

{ command -v xvfb-run && [ -x /usr/sbin/nginx ] && [ -f /usr/lib/nginx/modules/ngx_rtmp_module.so ]; } >/dev/null ||
  bash scripts/install-deps.sh

work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] && echo "work folder: $work"
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

kib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Samples the resident set of $1 and its children until it ends; the part it is in is the
# last "phase X" word found in the file $2. Writes "<part> <kB>" lines to $3.
sample() {
  local pid=$1 log=$2 out=$3 part rss p kb
  set +e +o pipefail
  while kill -0 "$pid" 2>/dev/null; do
    part=$(grep -oE '(\[drive\] )?phase [a-z]+' "$log" 2>/dev/null | tail -n 1 | awk '{print $NF}')
    rss=0
    for p in $(descendants "$pid"); do
      kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$p/status" 2>/dev/null || true)
      rss=$((rss + ${kb:-0}))
    done
    [ "$rss" -gt 0 ] && echo "${part:-start} $rss" >>"$out"
    sleep 0.5
  done
}

# Peak of a part, and the last sample of the recording part (the size at its end).
peak() { awk -v p="$2" '$1 == p && $2 > m { m = $2 } END { print m + 0 }' "$1"; }
final() { awk -v p="${2:-recording}" '$1 == p { v = $2 } END { print v + 0 }' "$1"; }
# The last sample of the first preview part.
first_preview_end() { awk '$1 == "preview" { v = $2 } $1 != "preview" && v { exit } END { print v + 0 }' "$1"; }

# Preview, OUTPUTS recordings, OUTPUTS pushes (each from its start to its stop in the
# part "recording", the 2 s between them in "between"), then "after" until the end.
driver() {
  program_driver "\
      var it = d.card('Local') >= 0 ? liveVM.liveList[d.card('Local')] : null
      var live = it !== null && it.playing && it.playTimeStr !== '' && it.playTimeStr !== '00:00:00'
      var push = d.done >= $OUTPUTS
      if (d.phase === 0 && d.cameraReady) {
        d.phase = 1; d.mark = d.ticks; console.info('[drive] phase preview')
        liveVM.customeConfirm(-1, 'Local', 'rtmp://127.0.0.1:$rtmp_port/live', 'KEY')
      } else if (d.phase === 1 && d.ticks - d.mark >= $PREVIEW_S * 10 && it !== null) {
        d.phase = 2; console.info('[drive] phase recording')
        if (push) outputFlowVM.toggleLive(d.card('Local')); else outputFlowVM.toggleRecording()
      } else if (d.phase === 2 && (push ? live : recordVM.recording)) {
        d.phase = 3; d.mark = d.ticks
      } else if (d.phase === 3 && d.ticks - d.mark >= $RECORD_S * 10) {
        d.phase = 4
        if (push) outputFlowVM.toggleLive(d.card('Local')); else outputFlowVM.toggleRecording()
      } else if (d.phase === 4 && (push ? !it.playing : !recordVM.recording)) {
        d.done++; d.mark = d.ticks
        if (d.done >= 2 * $OUTPUTS) { d.phase = 6; console.info('[drive] phase after') }
        else { d.phase = 5; console.info('[drive] phase between') }
      } else if (d.phase === 5 && d.ticks - d.mark >= 20) {
        d.phase = 1; d.mark = d.ticks - $PREVIEW_S * 10
      } else if (d.phase === 6 && d.ticks - d.mark >= $AFTER_S * 10) {
        d.phase = 7; console.info('[drive] phase done')
      }" "\
  property int done: 0
  function card(name) {
    for (var i = 0; i < liveVM.liveList.length; ++i)
      if (liveVM.liveList[i].name === name) return i
    return -1
  }"
}

run_program() {
  local scenario=$1 dir="$work/program-$1"
  program_home "$dir"
  driver >"$dir/driver.qml"
  # shellcheck disable=SC2086 # WRAP is a command line of its own
  program_start "$dir" "$PROGRAM" "$scenario" ${WRAP:-}
  local runner=$!
  local pid
  pid=$(started_by "$runner" "$PROGRAM" || true)
  [ -n "$pid" ] || { echo "the program did not start" >&2; cat "$dir/out.log" >&2; return 1; }
  sample "$pid" "$dir/out.log" "$dir/rss" &
  local sampler=$!
  local limit=$((PREVIEW_S + 2 * OUTPUTS * (RECORD_S + 30) + AFTER_S + 180))
  for _ in $(seq $((limit * 2))); do
    grep -q '\[drive\] phase done' "$dir/out.log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  grep -q '\[drive\] phase done' "$dir/out.log" || { echo "the program did not finish its parts" >&2; tail -50 "$dir/out.log" >&2; }
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  # The canvas the recording tapped and the x264 preset its file got, as the program
  # logs them (the canvas follows the shown camera, so its first size is not the one used).
  local size preset
  size=$(grep -a -oE 'CanvasCapture started: [0-9]+x[0-9]+' "$dir/out.log" | tail -n 1 | grep -oE '[0-9]+x[0-9]+$' ||
    echo 1920x1080)
  preset=$(grep -a -oE '\[ENC-PARAMS\] .* preset=[a-z]+\(file\)' "$dir/out.log" | tail -n 1 |
    grep -oE 'preset=[a-z]+' | cut -d= -f2 || true)
  echo "${size%x*} ${size#*x} ${preset:-faster}" >"$dir/canvas-size"
  # Its rate control: capped crf, the cap and buffer in bit/s (x264 takes kbit/s).
  local enc crf maxrate bufsize
  enc=$(grep -a -oE '\[ENC-PARAMS\] .*preset=[a-z]+\(file\).*' "$dir/out.log" | tail -n 1 || true)
  crf=$(grep -oE ' crf=[0-9]+' <<<"$enc" | cut -d= -f2 || true)
  maxrate=$(grep -oE ' maxrate=[0-9]+' <<<"$enc" | cut -d= -f2 || true)
  bufsize=$(grep -oE ' bufsize=[0-9]+' <<<"$enc" | cut -d= -f2 || true)
  # Its threads and their kind (libavcodec's flags, 2 slice), macroblock tree and the x264
  # parameters past the wrapper's options (the lookahead), as x264 words.
  local threads kind mbtree params
  threads=$(grep -oE ' thread_count\(ctx\)=[0-9]+' <<<"$enc" | cut -d= -f2 || true)
  kind=$(grep -oE ' thread_type\(ctx\)=[0-9]+' <<<"$enc" | cut -d= -f2 || true)
  mbtree=$(grep -oE ' mbtree=[01]( |$)' <<<"$enc" | cut -d= -f2 | tr -d ' ' || true)
  params=$(grep -oE ' x264_params=[^ ]+' <<<"$enc" | cut -d= -f2- || true)
  {
    printf 'crf=%s vbv-maxrate=%s vbv-bufsize=%s' "${crf:-16}" "$((${maxrate:-0} / 1000))" "$((${bufsize:-0} / 1000))"
    [ -n "$threads" ] && [ "$threads" != 0 ] && printf ' threads=%s' "$threads"
    [ "$kind" = 2 ] && printf ' sliced-threads=1'
    [ -n "$mbtree" ] && printf ' mbtree=%s' "$mbtree"
    [ -n "$params" ] && [ "$params" != none ] && printf ' %s' "${params//:/ }"
    echo
  } >"$dir/x264opts"
  ls "$dir/rec" >"$dir/files" 2>/dev/null || true
}

run_reference() {
  local scenario=$1 dir="$work/reference-$1" width height preset
  mkdir -p "$dir"
  read -r width height preset <"$work/program-$scenario/canvas-size"
  xvfb-run -a -s "-screen 0 1920x1080x24" "$REFERENCE" "$width" "$height" 30 1 "$PREVIEW_S" "$RECORD_S" \
    "$dir/reference.mp4" "$AFTER_S" "$preset" "$(cat "$work/program-$scenario/x264opts")" >"$dir/out.log" 2>&1 &
  local runner=$!
  local pid
  pid=$(started_by "$runner" "$REFERENCE" || true)
  [ -n "$pid" ] || { echo "the reference did not start" >&2; cat "$dir/out.log" >&2; return 1; }
  sample "$pid" "$dir/out.log" "$dir/rss" &
  local sampler=$!
  wait "$runner" || echo "the reference ended with an error" >&2
  wait "$sampler" 2>/dev/null || true
}

printf '%-14s %-9s %14s %14s %14s %14s  (MiB; %s s preview, %s s recording, then %s s)\n' scenario process \
  "preview peak" "record peak" "final" "after stop" "$PREVIEW_S" "$RECORD_S" "$AFTER_S"
start_rtmp_server "$work/rtmp"
status=0
for scenario in $SCENARIOS; do
  run_program "$scenario"
  run_reference "$scenario"
  p="$work/program-$scenario/rss" r="$work/reference-$scenario/rss"
  pp=$(peak "$p" preview) pr=$(peak "$p" recording) pf=$(final "$p") pa=$(final "$p" after)
  rp=$(peak "$r" preview) rr=$(peak "$r" recording) rf=$(final "$r") ra=$(final "$r" after)
  printf '%-14s %-9s %14s %14s %14s %14s\n' "$scenario" ours "$(kib "$pp")" "$(kib "$pr")" "$(kib "$pf")" "$(kib "$pa")"
  printf '%-14s %-9s %14s %14s %14s %14s\n' "$scenario" libobs "$(kib "$rp")" "$(kib "$rr")" "$(kib "$rf")" "$(kib "$ra")"
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
  rpreview=$(ratio "$pp" "$rp")
  rpeak=$(ratio "$(( pp > pr ? pp : pr ))" "$(( rp > rr ? rp : rr ))")
  rfinal=$(ratio "$pf" "$rf")
  rkept=$(ratio "$pa" "$(first_preview_end "$p")")
  verdict=ok
  awk -v a="$rpeak" -v b="$rfinal" -v c="$rpreview" 'BEGIN { exit !(a != "n/a" && b != "n/a" && c != "n/a" && a + 0 <= 1.3 && b + 0 <= 1.3 && c + 0 <= 1.3) }' || { verdict="over 1.3"; status=1; }
  awk -v k="$rkept" 'BEGIN { exit !(k != "n/a" && k + 0 <= 1.05) }' || { verdict="$verdict, kept over 1.05"; status=1; }
  printf '%-14s %-9s %14s %14s %14s %14s  %s (canvas %s, recordings: %s)\n' "$scenario" ratio "$rpreview" "$rpeak" "$rfinal" \
    "$(ratio "$pa" "$ra")" \
    "$verdict" "$(awk '{ print $1 "x" $2 ", x264 " $3 }' "$work/program-$scenario/canvas-size")" \
    "$(tr '\n' ' ' <"$work/program-$scenario/files")"
  # What the outputs took and kept: the size AFTER_S after the last stop against the size
  # just before the first started (the last sample of the first preview), each side; and
  # ours after each output (the last sample of each preview between them).
  printf '%-14s after the last stop / before the first output: ours %s (%s recordings, %s pushes), libobs %s (1 recording)\n' \
    "$scenario" "$rkept" "$OUTPUTS" "$(ls "$work/rtmp/live" 2>/dev/null | grep -c "^KEY" || true)" \
    "$(ratio "$ra" "$(final "$r" preview)")"
  printf '%-14s ours MiB before the first output and after each (2 s on): %s\n' "$scenario" \
    "$(awk '$1 != last && last == "preview" || $1 != last && last == "between" { printf "%.1f ", v / 1024 } { last = $1; v = $2 }
      END { printf "%.1f", v / 1024 }' "$p")"
  mkdir -p "$work/rtmp/done-$scenario"
  mv "$work/rtmp/live"/KEY* "$work/rtmp/done-$scenario/" 2>/dev/null || true
  # The x264 options the two files were written with, where they differ, so that the two
  # sides can be seen doing the same work.
  first_file=$(head -n 1 "$work/program-$scenario/files")
  printf '%-14s x264 options, ours | reference where they differ: %s\n' "$scenario" \
    "$(x264_options_differ "$work/program-$scenario/rec/$first_file" "$work/reference-$scenario/reference.mp4")"
done
exit $status
