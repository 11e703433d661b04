#!/usr/bin/env bash
# Runs the hot-path benchmarks beside their references in one go and prints one table:
# path, ours, reference, ratio (ours / reference; at or below 1.0 is the aim) and a verdict.
# Both sides of a pair run in one program, on one thread, timed by one clock (CPU time of the
# measuring thread; CPU time of the whole process for GStreamer), with their repetitions
# interleaved at random; each side gives at least five samples, shown as median (min-max).
# "faster" or "slower" is printed only when the two ranges do not overlap.
# OpenCV with its own threads is listed apart.
#
#   bench/run.sh [--no-build] [--no-install] [--repetitions N]
#
# Installs the benchmarks' own packages when they are missing (as root, or through sudo),
# configures and builds the benchmark programs with the default preset, then runs them.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build=1
install=1
reps=7
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --no-install) install=0 ;;
    --repetitions) reps="$2"; shift ;;
    *) echo "usage: $0 [--no-build] [--no-install] [--repetitions N]" >&2; exit 2 ;;
  esac
  shift
done
[ "$reps" -ge 5 ] || { echo "at least 5 repetitions are needed for a spread" >&2; exit 2; }

# Packages of the references: OpenCV, libyuv, FFTW (single precision), Google Benchmark,
# FFmpeg's libswresample, GStreamer with rtph264depay.
packages=(libbenchmark-dev libspeexdsp-dev libopencv-dev libyuv-dev libfftw3-dev libswresample-dev libavutil-dev
          python3 ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-good)
if [ "$install" = 1 ]; then
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing the benchmarks' packages: ${missing[*]}"
    if [ "$(id -u)" = 0 ]; then
      apt-get install -y --no-install-recommends "${missing[@]}" || echo "warning: could not install ${missing[*]}"
    elif command -v sudo >/dev/null; then
      sudo apt-get install -y --no-install-recommends "${missing[@]}" || echo "warning: could not install ${missing[*]}"
    else
      echo "warning: not root and no sudo; missing: ${missing[*]}"
    fi
  fi
fi

bin="${VN_BENCH_BIN:-$root/build/default/bench/bin}"  # VN_BENCH_BIN: programs built elsewhere
targets=(bench_image vntp_dsp_bench vntp_depacketizer_bench vntp_session_bench bench_audio_mix app_bench
         output_path_bench)
if [ "$build" = 1 ]; then
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default -j4 --target "${targets[@]}")
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {  # program, filter[, tag of a separate run]
  local prog="$bin/$1" json="$out/$1${3:+.$3}.json"
  if [ ! -x "$prog" ]; then
    echo "$1: not built (its reference libraries are missing)" >&2
    echo '{"benchmarks": []}' >"$json"
    return
  fi
  echo "running $1 ..." >&2
  # every repetition reported, ours and the references interleaved at random, so that a change
  # of the machine's load during the run falls on both sides alike
  "$prog" --benchmark_filter="$2" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=false \
    --benchmark_enable_random_interleaving=true --benchmark_format=json >"$json" 2>/dev/null || true
}
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
run bench_image '.'
run vntp_dsp_bench 'BM_Fft/|BM_FftwfReference/|BM_RealFft/|BM_FftwfR2c/'
run vntp_depacketizer_bench 'Capture'
# Three separate runs: the table gives the session's ratio in each beside the pooled row.
for i in 1 2 3; do run vntp_session_bench '.' "run$i"; done
run bench_audio_mix 'BM_EngineResampleAndMix|BM_SwrResampleAndSum'
run app_bench 'BM_LogLine/'
run output_path_bench 'BM_SendCopy_Ours$|BM_SendCopy_libyuvI420Copy'

echo "load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) CPUs; $reps samples a side"
/usr/bin/python3 "$root/bench/run_table.py" "$out"
