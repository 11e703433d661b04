#!/usr/bin/python3
"""The table of bench/run.sh, from the Google Benchmark JSON files in one folder.

Every repetition is a sample; a row shows each side's median (min-max), the ratio of the
medians, and "faster" or "slower" only when the two ranges do not overlap ("overlap" otherwise).
"""
import json
import os
import statistics
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(folder, only=None):
    samples, items, walls, errors, counters = {}, {}, {}, {}, {}
    for f in sorted(only if only is not None else os.listdir(folder)):
        for b in json.load(open(os.path.join(folder, f))).get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            name = b.get("run_name", b["name"])
            if b.get("error_occurred"):
                errors[name] = b.get("error_message", "error")
                continue
            # CPU time of the measuring thread; the time a benchmark sets itself (the GStreamer
            # reference's process CPU time), or wall time where it asks for it (the log lines)
            wall = "manual_time" in name or "real_time" in name
            t = (b["real_time"] if wall else b["cpu_time"]) * UNIT[b.get("time_unit", "ns")]
            samples.setdefault(name, []).append(t)
            walls.setdefault(name, []).append(b["real_time"] * UNIT[b.get("time_unit", "ns")])
            if b.get("items_per_second"):
                items.setdefault(name, []).append(1.0 / b["items_per_second"])
            for k in ("ns_per_packet", "allocs_per_packet", "allocs_per_frame_late", "switches_per_packet"):
                if k in b:
                    counters.setdefault((name, k), []).append(b[k] * (1e-9 if k == "ns_per_packet" else 1.0))
    return samples, items, walls, errors, counters


def fmt(t):
    return f"{t * 1e3:.3f} ms" if t >= 1e-3 else f"{t * 1e6:.2f} us"


def spread(s):
    return f"{fmt(s[0])} ({fmt(s[1])}-{fmt(s[2])})"


def verdict(o, lo, hi):
    if o[2] < lo:
        return "faster"
    if o[1] > hi:
        return "slower"
    return "overlap"


def main():
    samples, items, walls, errors, counters = load(sys.argv[1])

    def stats(name, per_item=False, wall=False, counter=None):
        v = counters.get((name, counter)) if counter else (walls if wall else items if per_item else samples).get(name)
        return (statistics.median(v), min(v), max(v)) if v else None

    rows = []

    def row(path, ours, ref=None, bar=None, label="", per_item=False, counter=None):
        o = stats(ours, per_item, counter=counter)
        if o is None:
            rows.append((path, "missing: " + errors.get(ours, "not run"), "", "", ""))
        elif bar is not None:
            rows.append((path, spread(o), fmt(bar) + " bar", f"{o[0] / bar:.2f}", verdict(o, bar, bar)))
        elif (r := stats(ref, per_item, counter=counter)) is None:
            rows.append((path, spread(o), "reference missing (" + errors.get(ref, "not run") + ")", "", ""))
        else:
            name = label or ref.split("/")[0].replace("BM_", "")
            rows.append((path, spread(o), spread(r) + " " + name, f"{o[0] / r[0]:.2f}", verdict(o, r[1], r[2])))

    one = "/threads:1"
    row("I420 to BGR 1080p", "BM_I420ToBgr_Ours", "BM_I420ToBgr_Libyuv")
    row("NV12 to BGR 1080p", "BM_Nv12ToBgr_Ours", "BM_Nv12ToBgr_Libyuv")
    row("YUYV to BGR 1080p", "BM_YuyvToBgr_Ours", "BM_YuyvToBgr_OpenCv" + one)
    row("BGRA to YUYV 1080p", "BM_BgraToYuyv_Ours", "BM_BgraToYuyv_Libyuv")
    row("scale I420 to 512x288", "BM_ScaleI420_Ours", "BM_ScaleI420_Libyuv")
    row("scale BGR to 512x288", "BM_ScaleBgr_Ours", "BM_ScaleBgr_LibyuvRgb")
    row("remap I420 (map given)", "BM_RemapI420_Ours", "BM_RemapI420_OpenCvRemap" + one)
    row("remap I420 to YUYV (map given)", "BM_RemapI420ToYuyv_Ours", "BM_RemapI420ToYuyv_OpenCvRemap" + one,
        label="OpenCvRemap+I422ToYUY2")
    row("perspective map build", "BM_RemapMapBuild_Ours", bar=1.0 / 30 / 4)
    for n in (256, 512, 1024, 2048, 4096, 8192, 16384):
        row(f"FFT {n} points", f"BM_Fft/{n}", f"BM_FftwfReference/{n}", label="FFTW3f")
    for n in (256, 512, 1024, 2048, 4096, 8192, 16384):
        row(f"real-input FFT {n} points", f"BM_RealFft/{n}", f"BM_FftwfR2c/{n}", label="FFTW3f r2c")
    for lines in (4, 8):
        row(f"resample + mix, {lines} lines", f"BM_EngineResampleAndMix/{lines}", f"BM_SwrResampleAndSum/{lines}")
    # per packet: both count the capture's packets as items
    row("H.264 depacketize, per packet", "BM_VntpDepacketize_Capture",
        "BM_GstRtph264depay_Capture/iterations:1/manual_time", label="rtph264depay", per_item=True)
    # per datagram, socket to delivered frame: the process CPU-time clock of the working process on
    # both sides (this one, gst-launch's) over one replay a sample
    session = "BM_VntpSessionReceive/iterations:1/manual_time"
    gst = "BM_GstUdpJitterbufferDepay/iterations:1/manual_time"
    row("vntp session receive, per datagram", session, gst, label="udpsrc+rtpjitterbuffer+rtph264depay",
        counter="ns_per_packet")
    # The same pair in each of its separate runs (bench/run.sh runs it three times): its
    # ratio moves with the machine from one run to the next.
    runs = sorted(f for f in os.listdir(sys.argv[1]) if f.startswith("vntp_session_bench.run"))
    ratios = []
    for f in runs:
        c = load(sys.argv[1], [f])[4]
        o, r = c.get((session, "ns_per_packet")), c.get((gst, "ns_per_packet"))
        if o and r:
            ratios.append(statistics.median(o) / statistics.median(r))
    if len(ratios) > 1:
        rows.append((f"  ratio in each of {len(ratios)} runs", ", ".join(f"{x:.2f}" for x in ratios), "",
                     f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})", ""))
    if (a := stats(session, counter="allocs_per_packet")) is not None:
        rows.append(("  heap allocations per datagram", f"{a[0]:.3f} ({a[1]:.3f}-{a[2]:.3f})", "", "", ""))
    if (a := stats(session, counter="switches_per_packet")) is not None and (g := stats(gst, counter="switches_per_packet")):
        rows.append(("  context switches per datagram", f"{a[0]:.2f} ({a[1]:.2f}-{a[2]:.2f})",
                     f"{g[0]:.2f} ({g[1]:.2f}-{g[2]:.2f})", "", ""))
    if (a := stats(session, counter="allocs_per_frame_late")) is not None:
        rows.append(("  heap allocations per frame, second half", f"{a[0]:.2f} ({a[1]:.2f}-{a[2]:.2f})", "", "", ""))
    # same size: a reference to the pooled input (the program's inputs are all pooled; the copy
    # kept for an input without reference counts is timed by output_path_bench alone)
    row("send thread same-size picture, I420 1080p", "BM_SendCopy_Ours", "BM_SendCopy_libyuvI420Copy",
        label="I420Copy")
    row("one log line, 1 thread", "BM_LogLine/real_time/threads:1", bar=1e-6, per_item=True)
    row("log line per line, 4 threads", "BM_LogLine/real_time/threads:4", "BM_LogLine/real_time/threads:1",
        label="1 thread", per_item=True)

    print()
    print("One-thread references (median (min-max) of the samples; ratio = ours / reference, medians):")
    head = ("path", "ours", "reference", "ratio", "verdict")
    w = [max(len(r[k]) for r in rows + [head]) for k in range(5)]
    print("  ".join(h.ljust(w[k]) for k, h in enumerate(head)))
    for r in rows:
        print("  ".join(c.ljust(w[k]) for k, c in enumerate(r)))

    print()
    print("OpenCV with its default threads (what a user would pick), wall time, for comparison:")
    for ours, ref in (("BM_I420ToBgr_Ours", "BM_I420ToBgr_OpenCv"), ("BM_YuyvToBgr_Ours", "BM_YuyvToBgr_OpenCv"),
                      ("BM_ScaleI420_Ours", "BM_ScaleI420_OpenCvResize"),
                      ("BM_ScaleBgr_Ours", "BM_ScaleBgr_OpenCvResize"),
                      ("BM_RemapI420_Ours", "BM_RemapI420_OpenCvRemap"),
                      ("BM_RemapI420ToYuyv_Ours", "BM_RemapI420ToYuyv_OpenCvRemap")):
        o, r = stats(ours, wall=True), stats(ref, wall=True)
        ratio = f"{o[0] / r[0]:.2f}" if o and r else "-"
        print(f"  {ref.replace('BM_', ''):40s} ours {fmt(o[0]) if o else '-':>10s}  "
              f"OpenCV {fmt(r[0]) if r else '-':>10s}  ratio {ratio}")


if __name__ == "__main__":
    main()
