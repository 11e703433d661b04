#!/usr/bin/python3
"""Replays a packet list (2-byte length framing) to 127.0.0.1:<port> at <pps> packets per second,
and optionally times GStreamer receiving the same packets.

  session_replay.py send <packets> <port> <pps>
  session_replay.py gst <packets> <pps>
The gst form prints "packets=<n> cpu=<s> idle=<s>": the CPU seconds of
udpsrc ! rtpjitterbuffer ! rtph264depay ! fakesink over the replay, and of the same pipeline
started and stopped without packets."""
import os
import socket
import subprocess
import sys
import time


def load(path):
    data = open(path, "rb").read()
    pkts, i = [], 0
    while i + 2 <= len(data):
        n = int.from_bytes(data[i:i + 2], "big")
        pkts.append(data[i + 2:i + 2 + n])
        i += 2 + n
    return pkts


def replay(pkts, port, pps):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    t0 = time.perf_counter()
    for k, p in enumerate(pkts):
        due = t0 + k / pps
        while time.perf_counter() < due:
            pass
        s.sendto(p, ("127.0.0.1", port))
    s.close()


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def gst_cpu(pkts, pps):
    port = free_port()
    caps = "application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96"
    p = subprocess.Popen(["gst-launch-1.0", "-q", "udpsrc", f"port={port}", "address=127.0.0.1",
                          "buffer-size=4194304", f"caps={caps}", "!", "rtpjitterbuffer", "latency=200",
                          "mode=none", "!", "rtph264depay", "!", "fakesink", "sync=false"])
    time.sleep(1.0)  # pipeline start-up
    if pkts:
        replay(pkts, port, pps)
    time.sleep(0.5)
    p.terminate()
    _, _, ru = os.wait4(p.pid, 0)
    return ru.ru_utime + ru.ru_stime


def main():
    if sys.argv[1] == "send":
        replay(load(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
        return
    pkts, pps = load(sys.argv[2]), float(sys.argv[3])
    idle = min(gst_cpu([], pps) for _ in range(2))
    cpu = min(gst_cpu(pkts, pps) for _ in range(2))
    print(f"packets={len(pkts)} cpu={cpu:.6f} idle={idle:.6f}")


if __name__ == "__main__":
    main()
