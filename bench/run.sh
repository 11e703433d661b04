#!/usr/bin/env bash
# Runs the hot-path benchmarks beside their references in one go and prints one table:
# path, ours, reference, ratio (ours / reference; at or below 1.0 is the aim).
# The references run on one thread, as ours do; OpenCV with its own threads is listed apart.
#
#   bench/run.sh [--no-build] [--no-install] [--repetitions N]
#
# Installs the benchmarks' own packages when they are missing (as root, or through sudo),
# configures and builds the benchmark programs with the default preset, then runs them.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build=1
install=1
reps=5
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --no-install) install=0 ;;
    --repetitions) reps="$2"; shift ;;
    *) echo "usage: $0 [--no-build] [--no-install] [--repetitions N]" >&2; exit 2 ;;
  esac
  shift
done

# Packages of the references: OpenCV, libyuv, Google Benchmark, FFmpeg's libswresample,
# Debian's python3 with NumPy, GStreamer with rtph264depay.
packages=(libbenchmark-dev libspeexdsp-dev libopencv-dev libyuv-dev libswresample-dev libavutil-dev python3 python3-numpy
          gstreamer1.0-tools gstreamer1.0-plugins-good)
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
targets=(bench_image vntp_dsp_bench vntp_depacketizer_bench bench_audio_mix app_bench)
if [ "$build" = 1 ]; then
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default -j4 --target "${targets[@]}")
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {  # program, filter
  local prog="$bin/$1"
  if [ ! -x "$prog" ]; then
    echo "$1: not built (its reference libraries are missing)" >&2
    echo '{"benchmarks": []}' >"$out/$1.json"
    return
  fi
  echo "running $1 ..." >&2
  # repetitions of ours and of the references interleaved at random, so that a change of the
  # machine's load during the run falls on both sides alike
  "$prog" --benchmark_filter="$2" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_format=json >"$out/$1.json" 2>/dev/null || true
}
run bench_image '.'
run vntp_dsp_bench 'BM_Fft|BM_NumpyFftReference'
run vntp_depacketizer_bench 'Capture'
run bench_audio_mix 'BM_EngineResampleAndMix|BM_SwrResampleAndSum'
run app_bench 'BM_LogLine/'

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs, medians of $reps runs (CPU time per call)"
/usr/bin/python3 - "$out" <<'EOF'
import json, os, sys

out = sys.argv[1]
runs, errors = {}, {}
for f in os.listdir(out):
    for b in json.load(open(os.path.join(out, f))).get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
        elif b.get("aggregate_name", "median") == "median":
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
            # CPU time, steadier than wall time on a shared machine; wall time where the
            # benchmark asks for it (manual times of the references, the threaded log lines)
            wall = "manual_time" in name or "real_time" in name
            runs[name] = ((b["real_time"] if wall else b["cpu_time"]) * scale, b)


def secs(name):
    return runs[name][0] if name in runs else None


def fmt(t):
    if t is None:
        return "-"
    return f"{t * 1e3:.3f} ms" if t >= 1e-3 else f"{t * 1e6:.2f} us"


rows = []


def row(path, ours, refs, bar=None):
    o = secs(ours)
    best, label = None, ""
    for r in refs:
        t = secs(r)
        if t is not None and (best is None or t < best):
            best, label = t, r
    missing = [r for r in refs if secs(r) is None]
    if bar is not None:
        best, label = bar, "bar"
    if o is None:
        rows.append((path, "missing: " + errors.get(ours, "not run"), "", ""))
    elif best is None:
        why = "; ".join(f"{r}: {errors.get(r, 'not run')}" for r in missing)
        rows.append((path, fmt(o), "reference missing (" + why + ")", ""))
    else:
        rows.append((path, fmt(o), fmt(best) + " " + label.split("/")[0].replace("BM_", ""), f"{o / best:.2f}"))


one = "/threads:1"
row("I420 to BGR 1080p", "BM_I420ToBgr_Ours", ["BM_I420ToBgr_Libyuv", "BM_I420ToBgr_OpenCv" + one])
row("NV12 to BGR 1080p", "BM_Nv12ToBgr_Ours", ["BM_Nv12ToBgr_Libyuv"])
row("YUYV to BGR 1080p", "BM_YuyvToBgr_Ours", ["BM_YuyvToBgr_OpenCv" + one])
row("BGRA to YUYV 1080p", "BM_BgraToYuyv_Ours", ["BM_BgraToYuyv_Libyuv"])
row("scale I420 to 512x288", "BM_ScaleI420_Ours", ["BM_ScaleI420_Libyuv", "BM_ScaleI420_OpenCvResize" + one])
row("scale BGR to 512x288", "BM_ScaleBgr_Ours", ["BM_ScaleBgr_LibyuvRgb", "BM_ScaleBgr_OpenCvResize" + one])
row("remap luma (map given)", "BM_RemapLuma_Ours", ["BM_RemapLuma_OpenCvRemapFixedPoint" + one])
row("remap I420 (map given)", "BM_RemapI420_Ours", ["BM_RemapI420_OpenCvWarpPerspective" + one])
row("perspective map build", "BM_RemapMapBuild_Ours", [], bar=1.0 / 30 / 4)
for n in (256, 512, 1024, 2048, 4096, 8192, 16384):
    row(f"FFT {n} points", f"BM_Fft/{n}", [f"BM_NumpyFftReference/{n}/iterations:10/manual_time"])
for lines in (4, 8):
    row(f"resample + mix, {lines} lines", f"BM_EngineResampleAndMix/{lines}", [f"BM_SwrResampleAndSum/{lines}"])
# per packet: both count the capture's packets as items
dep, gst = "BM_VntpDepacketize_Capture", "BM_GstRtph264depay_Capture/iterations:1/manual_time"
if dep in runs and gst in runs:
    o, r = 1.0 / runs[dep][1]["items_per_second"], 1.0 / runs[gst][1]["items_per_second"]
    rows.append(("H.264 depacketize, per packet", fmt(o), fmt(r) + " rtph264depay", f"{o / r:.2f}"))
elif dep in runs:
    rows.append(("H.264 depacketize, per packet", fmt(1.0 / runs[dep][1]["items_per_second"]),
                 "reference missing (" + errors.get(gst, "not run") + ")", ""))
row("one log line, 1 thread", "BM_LogLine/real_time/threads:1", [], bar=1e-6)
# per line with four threads: wall time over the lines of all four
if "BM_LogLine/real_time/threads:4" in runs and "BM_LogLine/real_time/threads:1" in runs:
    four = 1.0 / runs["BM_LogLine/real_time/threads:4"][1]["items_per_second"]
    single = 1.0 / runs["BM_LogLine/real_time/threads:1"][1]["items_per_second"]
    rows.append(("log line per line, 4 threads", fmt(four), fmt(single) + " 1 thread", f"{four / single:.2f}"))

print()
print("One-thread references (ratio = ours / reference):")
w = [max(len(r[k]) for r in rows + [("path", "ours", "reference", "ratio")]) for k in range(4)]
print("  ".join(h.ljust(w[k]) for k, h in enumerate(("path", "ours", "reference", "ratio"))))
for r in rows:
    print("  ".join(c.ljust(w[k]) for k, c in enumerate(r)))

print()
print("OpenCV with its default threads (what a user would pick), wall time, for comparison:")


def wall(name):
    if name not in runs:
        return None
    b = runs[name][1]
    return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]


for ours, ref in (("BM_I420ToBgr_Ours", "BM_I420ToBgr_OpenCv"), ("BM_YuyvToBgr_Ours", "BM_YuyvToBgr_OpenCv"),
                  ("BM_ScaleI420_Ours", "BM_ScaleI420_OpenCvResize"), ("BM_ScaleBgr_Ours", "BM_ScaleBgr_OpenCvResize"),
                  ("BM_RemapLuma_Ours", "BM_RemapLuma_OpenCvRemapFixedPoint"),
                  ("BM_RemapI420_Ours", "BM_RemapI420_OpenCvWarpPerspective")):
    o, r = wall(ours), wall(ref)
    ratio = f"{o / r:.2f}" if o and r else "-"
    print(f"  {ref.replace('BM_', ''):40s} ours {fmt(o):>10s}  OpenCV {fmt(r):>10s}  ratio {ratio}")
EOF
