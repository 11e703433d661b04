#!/usr/bin/python3
"""Times GStreamer's rtph264depay on the packets of a capture (2-byte length framing, as the
libvntp fixtures store them), repeated with renumbered sequence numbers and timestamps.

  gst_depay_bench.py <capture> <repeat>
prints "packets=<n> with_depay=<s> without_depay=<s>": CPU times (user and system, every
thread of gst-launch) of the same pipeline with and without the depayloader, so the difference is
the depayloader's own share, timed by the clock the benchmarks use for our side."""
import os
import resource
import subprocess
import sys
import tempfile


def main():
    cap, repeat = sys.argv[1], int(sys.argv[2])
    data = open(cap, "rb").read()
    pkts, i = [], 0
    while i + 2 <= len(data):
        n = int.from_bytes(data[i:i + 2], "big")
        pkts.append(data[i + 2:i + 2 + n])
        i += 2 + n
    first_ts = int.from_bytes(pkts[0][4:8], "big")
    last_ts = int.from_bytes(pkts[-1][4:8], "big")
    span = (last_ts - first_ts + 3000) & 0xFFFFFFFF
    out = bytearray()
    seq = 0
    for r in range(repeat):
        for p in pkts:
            q = bytearray(p)
            q[2:4] = (seq & 0xFFFF).to_bytes(2, "big")
            ts = (int.from_bytes(p[4:8], "big") + r * span) & 0xFFFFFFFF
            q[4:8] = ts.to_bytes(4, "big")
            seq += 1
            out += len(q).to_bytes(2, "big") + q
    with tempfile.NamedTemporaryFile(suffix=".rtp", delete=False) as f:
        f.write(out)
        path = f.name
    caps = "application/x-rtp-stream,media=video,clock-rate=90000,encoding-name=H264,payload=96"
    try:
        def cpu():
            r = resource.getrusage(resource.RUSAGE_CHILDREN)
            return r.ru_utime + r.ru_stime

        def timed(tail):
            t0 = cpu()
            subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={path}", "blocksize=65536", "!", caps,
                            "!", "rtpstreamdepay", "!"] + tail + ["fakesink", "sync=false"], check=True)
            return cpu() - t0
        without = timed([])
        with_depay = timed(["rtph264depay", "!"])
    finally:
        os.unlink(path)
    print(f"packets={len(pkts) * repeat} with_depay={with_depay:.6f} without_depay={without:.6f}")


if __name__ == "__main__":
    main()
