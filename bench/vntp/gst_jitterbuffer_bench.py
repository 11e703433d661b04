#!/usr/bin/python3
"""Times GStreamer's rtpjitterbuffer ! rtph264depay on a prepared packet list (2-byte
length framing, sequence numbers and timestamps as given: the list may have losses
and reordering).

  gst_jitterbuffer_bench.py <packets>
prints "packets=<n> with=<s> without=<s>": wall times of the pipeline with and without
the jitter buffer and depayloader, so the difference is their own share."""
import subprocess
import sys
import time


def main():
    path = sys.argv[1]
    data = open(path, "rb").read()
    n, i = 0, 0
    while i + 2 <= len(data):
        i += 2 + int.from_bytes(data[i:i + 2], "big")
        n += 1
    caps = "application/x-rtp-stream,media=video,clock-rate=90000,encoding-name=H264,payload=96"

    def timed(tail):
        t0 = time.perf_counter()
        subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={path}", "blocksize=65536", "!", caps,
                        "!", "rtpstreamdepay", "!"] + tail + ["fakesink", "sync=false"], check=True)
        return time.perf_counter() - t0

    without = min(timed([]) for _ in range(3))
    with_jb = min(timed(["rtpjitterbuffer", "latency=200", "mode=none", "!", "rtph264depay", "!"]) for _ in range(3))
    print(f"packets={n} with={with_jb:.6f} without={without:.6f}")


if __name__ == "__main__":
    main()
