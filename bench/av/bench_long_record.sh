#!/usr/bin/env bash
# A long program run with preview, recording and monitoring, then the recorded sound checked.
#
# The program runs under its own virtual X server and a private PulseAudio daemon whose
# null sink is the speaker, with the gimbal camera's simulated microphone (a 1 kHz tone).
# Once the camera shows, monitoring goes on and recording starts; after RECORD_S seconds
# the recording stops. While it records, parec takes the speaker's monitor and the
# virtual microphone. check_audio_continuity.py then looks, in the recorded file and in
# both captures, for runs of silence or timestamp discontinuities over 20 ms, breaks in
# the tone and its pitch (the mixer's drift correction as heard); the mixer's own
# "[SRC_CORR]" lines give the correction each compensator applied.
#
#   bash bench/av/bench_long_record.sh                 (600 s)
#   RECORD_S=60 KEEP_WORK=1 bash bench/av/bench_long_record.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/av/program_driver.sh

RECORD_S=${RECORD_S:-600}
SCENARIO=${SCENARIO:-gimbal-camera}
BUILD=${BUILD:-build/default}
PROGRAM="$PWD/$BUILD/bin/vantrel-studio"
CHECK="$PWD/bench/av/check_audio_continuity.py"
# Debian's Python, which has NumPy (python3-numpy in scripts/install-deps.sh).
PY=/usr/bin/python3

for tool in pulseaudio pactl parec ffmpeg ffprobe xvfb-run; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 2; }
done
"$PY" -c 'import numpy' 2>/dev/null || { echo "NumPy is missing: run scripts/install-deps.sh" >&2; exit 2; }
[ -x "$PROGRAM" ] || cmake --build "$BUILD" --target vantrel_studio -j "${JOBS:-8}"

work=$(mktemp -d)
echo "work folder: $work"
pids=()
program_pid=""
runner=""
# The program first, so that xvfb-run ends and takes its X server with it.
cleanup() {
  [ -n "$program_pid" ] && kill -TERM "$program_pid" 2>/dev/null || true
  [ -n "$runner" ] && wait "$runner" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${PULSE_SERVER:-}" ] && pulseaudio --kill 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# The checker first proves itself on files whose faults are known.
"$PY" "$CHECK" --self-test

dir="$work/program"
mkdir -p "$dir/home" "$dir/tmp" "$dir/config" "$dir/data/VANTREL STUDIO" "$dir/cache" "$dir/state" "$dir/rec"
chmod 700 "$dir/tmp"
printf '{"recordFilePath": "%s"}' "$dir/rec" >"$dir/data/VANTREL STUDIO/globalSettingConfig.json"
export HOME="$dir/home" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/tmp" XDG_CONFIG_HOME="$dir/config" \
  XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state"
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
  "--load=module-null-sink sink_name=vn_bench_speaker rate=48000" \
  --load=module-native-protocol-unix --load=module-always-sink
export PULSE_SERVER="unix:$dir/tmp/pulse/native"
pactl set-default-sink vn_bench_speaker

program_driver "\
      if (d.phase === 0 && d.cameraReady) {
        d.phase = 1; d.mark = d.ticks; audioVM.micMonitoring = true; console.info('[drive] phase preview')
      } else if (d.phase === 1 && d.ticks - d.mark >= 50) {
        d.phase = 2; outputFlowVM.toggleRecording()
      } else if (d.phase === 2 && recordVM.recording) {
        d.phase = 3; d.mark = d.ticks; console.info('[drive] phase recording')
      } else if (d.phase === 3 && d.ticks - d.mark >= $RECORD_S * 10) {
        d.phase = 4; outputFlowVM.toggleRecording()
      } else if (d.phase === 4 && !recordVM.recording) {
        d.phase = 5; console.info('[drive] phase done')
      }" >"$dir/driver.qml"

VN_SIMULATE="$SCENARIO" VN_QML_DRIVER="$dir/driver.qml" VN_VIRTUAL_DEVICES_ON=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$PROGRAM" >"$dir/out.log" 2>&1 &
runner=$!
program_pid=$(started_by "$runner" "$PROGRAM" || true)
[ -n "$program_pid" ] || { echo "the program did not start" >&2; cat "$dir/out.log" >&2; exit 1; }

wait_for() {  # pattern, seconds
  for _ in $(seq $(($2 * 2))); do
    grep -q "$1" "$dir/out.log" && return 0
    kill -0 "$runner" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
wait_for '\[drive\] phase recording' 180 || { echo "the program did not start recording" >&2; tail -50 "$dir/out.log" >&2; exit 1; }
echo "recording for $RECORD_S s (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
parec -d vn_bench_speaker.monitor --format=float32le --rate=48000 --channels=2 --latency-msec=20 >"$dir/speaker.f32" &
pids+=("$!")
vmic=$(pactl list short sources | awk '$2 ~ /VirtualAudio.*\.monitor$/ { print $2; exit }')
if [ -n "$vmic" ]; then
  parec -d "$vmic" --format=float32le --rate=48000 --channels=2 --latency-msec=20 >"$dir/vmic.f32" &
  pids+=("$!")
else
  echo "no virtual microphone source in PulseAudio" >&2
fi
wait_for '\[drive\] phase done' $((RECORD_S + 180)) || { echo "the recording did not stop" >&2; tail -50 "$dir/out.log" >&2; }
echo "recording stopped (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
pids=()
kill -TERM "$program_pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
program_pid="" runner=""

status=0
rec=$(find "$dir/rec" -type f \( -name '*.mp4' -o -name '*.mov' -o -name '*.mkv' -o -name '*.flv' \) | head -n 1)
if [ -z "$rec" ]; then
  echo "no recording in $dir/rec" >&2
  status=1
else
  echo "recording: $(ffprobe -v error -show_entries format=duration -of csv=p=0 "$rec") s, $(du -h "$rec" | cut -f1)"
  "$PY" "$CHECK" "$rec" --label recording || status=1
fi
# Each capture leaves out its first second: parec's own start.
"$PY" "$CHECK" "$dir/speaker.f32" --format f32le --skip-s 1 --label speaker || status=1
[ -s "${dir}/vmic.f32" ] && { "$PY" "$CHECK" "$dir/vmic.f32" --format f32le --skip-s 1 --label "virtual microphone" || status=1; }

# The compensators' corrections, after the first 10 s of their own feed.
echo "drift correction by compensator (after its first 10 s):"
grep -oE '\[SRC_CORR\]\[[^]]+\] t=[0-9]+ms correction=[-0-9.]+ppm' "$dir/out.log" |
  awk '{ tag = $1; t = $2; sub(/t=/, "", t); sub(/ms/, "", t); c = $3; sub(/correction=/, "", c); sub(/ppm/, "", c)
         if (!(tag in first)) first[tag] = t
         if (t - first[tag] < 10000) next
         n[tag]++; if (c + 0 > max[tag] || n[tag] == 1) max[tag] = c + 0; if (c + 0 < min[tag] || n[tag] == 1) min[tag] = c + 0
         if (c + 0 > 500 || c + 0 < -500) over[tag]++ }
       END { for (k in n) printf "  %s %d lines, min %+.1f ppm, max %+.1f ppm, %d beyond ±500 ppm\n", k, n[k], min[k], max[k], over[k] + 0
             if (length(n) == 0) print "  none" }'
echo "xruns: $(grep -c '\[XRUN' "$dir/out.log" || true) lines; re-anchors: $(grep -ciE 're-?anchor' "$dir/out.log" || true) lines"
[ -n "${KEEP_WORK:-}" ] && echo "log: $dir/out.log"
exit $status
