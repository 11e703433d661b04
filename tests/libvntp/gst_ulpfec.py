#!/usr/bin/python3
"""Runs GStreamer's ULPFEC decoder over a capture (2-byte length framing).

  gst_ulpfec.py <in.rtp> <ssrc> <lost seqs, comma-separated> <out.rtp>
Packets are pushed in order through rtpstorage ! rtpulpfecdec pt=110; for each lost sequence
number a GstRTPPacketLost event follows the FEC packets after it, as a jitter buffer sends one
once its latency has passed. Writes the
media packets that come out (the decoder renumbers them) and prints "recovered=<n>"."""
import sys

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gst  # noqa: E402


def main():
    src, ssrc, lost, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    lost = {int(x) for x in lost.split(",") if x}
    data = open(src, "rb").read()
    pkts, i = [], 0
    while i + 2 <= len(data):
        n = int.from_bytes(data[i:i + 2], "big")
        pkts.append(data[i + 2:i + 2 + n])
        i += 2 + n
    Gst.init(None)
    pipe = Gst.parse_launch("rtpstorage name=st size-time=10000000000 ! rtpulpfecdec name=dec pt=110 "
                            "! appsink name=sink sync=false emit-signals=false")
    sink = pipe.get_by_name("sink")
    got = []
    sinkpad = pipe.get_by_name("st").get_static_pad("sink")
    src_pad = Gst.Pad.new("feed", Gst.PadDirection.SRC)
    src_pad.set_active(True)
    src_pad.link(sinkpad)
    pipe.set_state(Gst.State.PLAYING)
    src_pad.push_event(Gst.Event.new_stream_start("fec"))
    caps = Gst.Caps.from_string("application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,"
                                "payload=96,ssrc=(uint)%d" % ssrc)
    src_pad.push_event(Gst.Event.new_caps(caps))
    seg = Gst.Segment()
    seg.init(Gst.Format.TIME)
    src_pad.push_event(Gst.Event.new_segment(seg))
    prev = None
    t = 0
    pending = []

    def drain():
        while True:
            smp = sink.emit("try-pull-sample", 0)
            if smp is None:
                break
            b = smp.get_buffer()
            got.append(b.extract_dup(0, b.get_size()))

    for k, p in enumerate(pkts):
        seq = int.from_bytes(p[2:4], "big")
        is_fec = (p[1] & 0x7F) == 110
        if not is_fec and prev is not None:
            s = (prev + 1) & 0xFFFF
            while s != seq:
                if s in lost:
                    pending.append(s)
                s = (s + 1) & 0xFFFF
        if not is_fec:
            prev = seq
        buf = Gst.Buffer.new_wrapped(p)
        buf.pts = t
        t += 1000000
        src_pad.push(buf)
        last_fec = is_fec and (k + 1 == len(pkts) or (pkts[k + 1][1] & 0x7F) != 110)
        if last_fec:
            for s in pending:
                st = Gst.Structure.from_string(
                    "GstRTPPacketLost, seqnum=(uint)%d, timestamp=(guint64)%d, duration=(guint64)0" % (s, t))[0]
                src_pad.push_event(Gst.Event.new_custom(Gst.EventType.CUSTOM_DOWNSTREAM, st))
            pending = []
        drain()
    drain()
    rec = pipe.get_by_name("dec").get_property("recovered")
    pipe.set_state(Gst.State.NULL)
    with open(out, "wb") as f:
        for g in got:
            if (g[1] & 0x7F) == 110:
                continue
            f.write(len(g).to_bytes(2, "big") + g)
    print("recovered=%d" % rec)


if __name__ == "__main__":
    main()
