#!/usr/bin/python3
"""Times GStreamer's ULPFEC elements on synthetic 1200-byte RTP packets (a frame of <group>
packets each).

  gst_ulpfec_bench.py <group> <packets>
prints "packets=<n> enc=<s> enc_base=<s> dec_packets=<m> dec=<s> dec_base=<s>":
- enc: gst-launch with rtpulpfecenc (percentage 100/group, one FEC packet per group of <group>)
  against the same pipeline without it;
- dec: the encoder's output with the media packet before every FEC packet dropped, pushed
  through rtpstorage ! rtpulpfecdec with a GstRTPPacketLost event per loss, against the same
  pushes through rtpstorage alone. The differences are the elements' own shares."""
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gst  # noqa: E402

CAPS = "application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96,ssrc=(uint)286326784"


def frame(pkts):
    return b"".join(len(p).to_bytes(2, "big") + p for p in pkts)


def unframe(data):
    out, i = [], 0
    while i + 2 <= len(data):
        n = int.from_bytes(data[i:i + 2], "big")
        out.append(data[i + 2:i + 2 + n])
        i += 2 + n
    return out


def media(n, group):
    pkts = []
    for i in range(n):
        hdr = bytes([0x80, 96 | (0x80 if i % group == group - 1 else 0)]) + (i & 0xFFFF).to_bytes(2, "big") + (i * 300).to_bytes(4, "big") + \
            (286326784).to_bytes(4, "big")
        pkts.append(hdr + bytes((i * 7 + k) & 0xFF for k in range(1188)))
    return pkts


def timed(cmd):
    t0 = time.perf_counter()
    subprocess.run(cmd, check=True)
    return time.perf_counter() - t0


def push(pkts, lost_before_fec, with_dec):
    pipe = Gst.parse_launch("rtpstorage name=st size-time=1000000000 ! " +
                            ("rtpulpfecdec pt=110 ! " if with_dec else "") + "fakesink sync=false")
    pad = Gst.Pad.new("feed", Gst.PadDirection.SRC)
    pad.set_active(True)
    pad.link(pipe.get_by_name("st").get_static_pad("sink"))
    pipe.set_state(Gst.State.PLAYING)
    pad.push_event(Gst.Event.new_stream_start("b"))
    pad.push_event(Gst.Event.new_caps(Gst.Caps.from_string(CAPS)))
    seg = Gst.Segment()
    seg.init(Gst.Format.TIME)
    pad.push_event(Gst.Event.new_segment(seg))
    t0 = time.perf_counter()
    pending = None
    for k, p in enumerate(pkts):
        is_fec = (p[1] & 0x7F) == 110
        nxt_fec = k + 1 < len(pkts) and (pkts[k + 1][1] & 0x7F) == 110
        if lost_before_fec and not is_fec and nxt_fec:
            pending = int.from_bytes(p[2:4], "big")
            continue
        buf = Gst.Buffer.new_wrapped(p)
        buf.pts = k * 1000000
        pad.push(buf)
        if is_fec and pending is not None:
            st = Gst.Structure.from_string("GstRTPPacketLost, seqnum=(uint)%d, timestamp=(guint64)%d, "
                                           "duration=(guint64)0" % (pending, k * 1000000))[0]
            pad.push_event(Gst.Event.new_custom(Gst.EventType.CUSTOM_DOWNSTREAM, st))
            pending = None
    dt = time.perf_counter() - t0
    pipe.set_state(Gst.State.NULL)
    return dt


def main():
    group, n = int(sys.argv[1]), int(sys.argv[2])
    Gst.init(None)
    with tempfile.TemporaryDirectory() as d:
        src, fec = os.path.join(d, "m.rtp"), os.path.join(d, "f.rtp")
        open(src, "wb").write(frame(media(n, group)))
        head = ["gst-launch-1.0", "-q", "filesrc", f"location={src}", "blocksize=65536", "!",
                "application/x-rtp-stream", "!", "rtpstreamdepay", "!", CAPS, "!"]
        pct = max(1, round(100 / group))
        enc = min(timed(head + ["rtpulpfecenc", "pt=110", f"percentage={pct}", "!", "fakesink", "sync=false"])
                  for _ in range(2))
        base = min(timed(head + ["fakesink", "sync=false"]) for _ in range(2))
        subprocess.run(head + ["rtpulpfecenc", "pt=110", f"percentage={pct}", "!", "rtpstreampay", "!", "filesink",
                               f"location={fec}"], check=True)
        prot = unframe(open(fec, "rb").read())
        dec = min(push(prot, True, True) for _ in range(2))
        dec_base = min(push(prot, True, False) for _ in range(2))
    print(f"packets={n} enc={enc:.6f} enc_base={base:.6f} dec_packets={len(prot)} dec={dec:.6f} "
          f"dec_base={dec_base:.6f}")


if __name__ == "__main__":
    main()
