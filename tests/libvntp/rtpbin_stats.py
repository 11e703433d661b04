#!/usr/bin/python3
"""Replays a packet trace over 127.0.0.1 into GStreamer's udpsrc ! rtpbin and prints the
last receiver report block rtpbin builds for the source.

  rtpbin_stats.py <trace>
The trace holds records of a 4-byte big-endian send offset in microseconds, a 2-byte
length and the RTP packet. Prints "cum_lost=<n> ext_highest=<n> jitter=<n> fraction=<n>", then "sent_us=" and the
times at which the packets actually left, in microseconds from the first offset's origin, then "arrival_us=" and
the times udpsrc stamped on them as they came in (the arrivals rtpbin's statistics take), in microseconds of the
pipeline's running time."""
import socket
import struct
import sys
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402


def main():
    data = open(sys.argv[1], "rb").read()
    trace, i = [], 0
    while i + 6 <= len(data):
        off, n = struct.unpack(">IH", data[i:i + 6])
        trace.append((off, data[i + 6:i + 6 + n]))
        i += 6 + n
    Gst.init(None)
    pipe = Gst.parse_launch(
        "udpsrc name=src port=0 address=127.0.0.1 "
        "caps=\"application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96\" "
        "! rtpbin.recv_rtp_sink_0 rtpbin name=rtpbin "
        "rtpbin.send_rtcp_src_0 ! appsink name=rtcp emit-signals=true sync=false async=false")
    rtpbin = pipe.get_by_name("rtpbin")

    def on_pad(_bin, pad):
        if pad.get_name().startswith("recv_rtp_src"):
            sink = Gst.ElementFactory.make("fakesink")
            sink.set_property("sync", False)
            pipe.add(sink)
            sink.sync_state_with_parent()
            pad.link(sink.get_static_pad("sink"))

    rtpbin.connect("pad-added", on_pad)
    arrivals = []

    def on_buffer(_pad, info):
        arrivals.append(info.get_buffer().pts // 1000)
        return Gst.PadProbeReturn.OK

    pipe.get_by_name("src").get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, on_buffer)
    blocks = []

    def on_sample(sink):
        buf = sink.emit("pull-sample").get_buffer()
        ok, info = buf.map(Gst.MapFlags.READ)
        raw = bytes(info.data)
        buf.unmap(info)
        p = 0
        while p + 4 <= len(raw):
            pt, words = raw[p + 1], struct.unpack(">H", raw[p + 2:p + 4])[0]
            if pt == 201 and (raw[p] & 0x1F) >= 1 and p + 32 <= len(raw):
                rb = raw[p + 8:p + 32]
                frac = rb[4]
                cum = int.from_bytes(rb[5:8], "big", signed=True)
                ext, jit = struct.unpack(">II", rb[8:16])
                blocks.append((cum, ext, jit, frac))
            p += 4 * (words + 1)
        return Gst.FlowReturn.OK

    pipe.get_by_name("rtcp").connect("new-sample", on_sample)
    pipe.set_state(Gst.State.PLAYING)
    pipe.get_state(5 * Gst.SECOND)
    session = rtpbin.emit("get-internal-session", 0)
    session.set_property("rtcp-min-interval", 100 * Gst.MSECOND)
    port = pipe.get_by_name("src").get_property("port")
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    t0 = time.perf_counter()
    sent = []
    for off, pkt in trace:
        while (time.perf_counter() - t0) * 1e6 < off:
            time.sleep(0.0002)
        sent.append(int((time.perf_counter() - t0) * 1e6))
        out.sendto(pkt, ("127.0.0.1", port))
    # RRs follow about every 100 ms; wait for two after the last packet.
    loop = GLib.MainContext.default()
    end = time.perf_counter() + 1.5
    count = len(blocks)
    while time.perf_counter() < end:
        loop.iteration(False)
        time.sleep(0.01)
    pipe.set_state(Gst.State.NULL)
    if not blocks or len(blocks) == count and count == 0:
        print("no receiver report")
        return 1
    cum, ext, jit, frac = blocks[-1]
    print(f"cum_lost={cum} ext_highest={ext} jitter={jit} fraction={frac}")
    print("sent_us=" + ",".join(str(t) for t in sent))
    print("arrival_us=" + ",".join(str(t) for t in arrivals))
    return 0


if __name__ == "__main__":
    sys.exit(main())
