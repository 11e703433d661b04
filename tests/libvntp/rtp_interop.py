#!/usr/bin/python3
"""Independent RTP/RTCP writer and reader for the libvntp interop test (aiortc and scapy).

  rtp_interop.py write      prints "<name> <hex>" lines of packets built by aiortc, scapy
                            or struct from the RFC layouts
  rtp_interop.py read       reads "<name> <hex>" lines on stdin and prints
                            "<name> key=value ..." as aiortc parses them
  rtp_interop.py nack L...  prints "nack<i> <hex>": aiortc's generic NACK for each comma-separated
                            loss list L
"""
import struct
import sys

from aiortc.rtcrtpparameters import RTCRtpHeaderExtensionParameters, RTCRtpParameters
from aiortc.rtp import (HeaderExtensionsMap, RtcpPacket, RtcpPsfbPacket, RtcpReceiverInfo, RtcpRrPacket,
                        RtcpRtpfbPacket, RtcpSdesPacket, RtcpSenderInfo, RtcpSourceInfo, RtcpSrPacket,
                        RtpPacket, pack_header_extensions, pack_remb_fci, unpack_remb_fci)
from scapy.contrib.rtcp import RTCP, ReceptionReport, SenderInfo
from scapy.layers.rtp import RTP, RTPExtension

SSRC = 0x11110000
RCVR = 0x52435652
NTP = 0xE1234567ABCDEF01
TWCC_URI = "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01"
LEVEL_URI = "urn:ietf:params:rtp-hdrext:ssrc-audio-level"


def ext_map():
    m = HeaderExtensionsMap()
    m.configure(RTCRtpParameters(headerExtensions=[
        RTCRtpHeaderExtensionParameters(id=3, uri=TWCC_URI),
        RTCRtpHeaderExtensionParameters(id=5, uri=LEVEL_URI)]))
    return m


def report():
    return RtcpReceiverInfo(ssrc=SSRC, fraction_lost=25, packets_lost=-5, highest_sequence=0x10010,
                            jitter=77, lsr=0x12345678, dlsr=65536)


def write():
    out = []
    p = RtpPacket(payload_type=96, marker=1, sequence_number=4660, timestamp=90000, ssrc=SSRC,
                  payload=b"\x65\x88")
    p.csrc = [1, 2]
    p.padding_size = 4
    p.extensions.transport_sequence_number = 513
    p.extensions.audio_level = (True, 42)
    out.append(("rtp_onebyte", p.serialize(ext_map())))

    profile, value = pack_header_extensions([(4, bytes(range(1, 17))), (20, b"z")])
    hdr = struct.pack("!BBHLLHH", 0x90, 97, 7, 3000, SSRC, profile, len(value) // 4)
    out.append(("rtp_twobyte", hdr + value + b"\x40\x01"))

    s = RTP(version=2, extension=1, marker=0, payload_type=98, sequence=65535, timestamp=0xFFFFFFFF,
            sourcesync=SSRC) / RTPExtension(header_id=0xBEDE, header=[0x31ABCD00])
    out.append(("rtp_scapy", bytes(s) + b"\xAA"))

    sr = RtcpSrPacket(ssrc=SSRC, sender_info=RtcpSenderInfo(ntp_timestamp=NTP, rtp_timestamp=900000,
                                                           packet_count=10, octet_count=20000))
    sr.reports.append(report())
    out.append(("sr", bytes(sr)))
    rr = RtcpRrPacket(ssrc=RCVR)
    rr.reports.append(report())
    out.append(("rr", bytes(rr)))
    sc = RTCP(version=2, count=1, packet_type=200, sourcesync=SSRC,
              sender_info=SenderInfo(ntp_timestamp=NTP, rtp_timestamp=900000, sender_packet_count=10,
                                     sender_octet_count=20000),
              report_blocks=[ReceptionReport(sourcesync=SSRC, fraction_lost=25, cumulative_lost=0xFFFFFB,
                                             highest_seqnum_recv=0x10010, interarrival_jitter=77,
                                             last_SR_timestamp=0x12345678, delay_since_last_SR=65536)])
    out.append(("sr_scapy", bytes(sc)))
    out.append(("nack", bytes(RtcpRtpfbPacket(fmt=1, ssrc=0, media_ssrc=SSRC, lost=[100, 101, 116, 117, 200]))))
    out.append(("pli", bytes(RtcpPsfbPacket(fmt=1, ssrc=0, media_ssrc=SSRC))))
    out.append(("remb", bytes(RtcpPsfbPacket(fmt=15, ssrc=0, media_ssrc=0,
                                             fci=pack_remb_fci(1000000, [SSRC, 0x22220000])))))
    # No packaged writer has these; built from the RFC 5104, 3550, 3611 and transport-cc layouts.
    out.append(("fir", struct.pack("!BBHLLLB3x", 0x84, 206, 4, 0, 0, SSRC, 3)))
    out.append(("app", struct.pack("!BBHL4s4sqHH", 0x80, 204, 6, RCVR, b"VNTC", b"VNTC", -1234, 7, 20)))
    out.append(("xr_rrtr", struct.pack("!BBHLBBHQ", 0x80, 207, 4, RCVR, 4, 0, 2, NTP)))
    out.append(("xr_dlrr", struct.pack("!BBHLBBHLLL", 0x80, 207, 5, SSRC, 5, 0, 3, RCVR, 0xAABBCCDD, 65536)))
    # base 100, 9 statuses: two-bit vector [S, L, N, S, S, S, S], run of 2 small;
    # deltas 1 ms, -2 ms, 0.25 ms, 0.5, 0.75, 1, 1.25, 1.5 ms; reference 5 x 64 ms; count 9
    chunks = struct.pack("!HH", 0xC000 | (1 << 12) | (2 << 10) | (0 << 8) | (1 << 6) | (1 << 4) | (1 << 2) | 1,
                         0x2000 | 2)
    deltas = struct.pack("!BhBBBBBB", 4, -8, 1, 2, 3, 4, 5, 6)
    body = struct.pack("!LLHH", RCVR, SSRC, 100, 9) + (5).to_bytes(3, "big") + b"\x09" + chunks + deltas
    pad = (-(4 + len(body))) % 4
    if pad:
        body += b"\x00" * (pad - 1) + bytes([pad])
    out.append(("twcc", struct.pack("!BBH", 0xAF if pad else 0x8F, 205, (4 + len(body)) // 4 - 1) + body))
    for name, data in out:
        print(name, data.hex())


def read():
    for line in sys.stdin:
        if not line.strip():
            continue
        name, hexdata = line.split()
        data = bytes.fromhex(hexdata)
        f = {}
        if name.startswith("rtp"):
            p = RtpPacket.parse(data, ext_map())
            f = dict(pt=p.payload_type, marker=p.marker, seq=p.sequence_number, ts=p.timestamp, ssrc=p.ssrc,
                     twseq=p.extensions.transport_sequence_number,
                     level=p.extensions.audio_level[1] if p.extensions.audio_level else None,
                     vad=int(p.extensions.audio_level[0]) if p.extensions.audio_level else None,
                     padding=p.padding_size, payload=p.payload.hex())
        else:
            for i, pk in enumerate(RtcpPacket.parse(data)):
                k = f"{i}."
                f[k + "type"] = type(pk).__name__
                if isinstance(pk, (RtcpSrPacket, RtcpRrPacket)):
                    f[k + "ssrc"] = pk.ssrc
                    if isinstance(pk, RtcpSrPacket):
                        si = pk.sender_info
                        f.update({k + "ntp": si.ntp_timestamp, k + "rtp": si.rtp_timestamp,
                                  k + "packets": si.packet_count, k + "octets": si.octet_count})
                    for r in pk.reports:
                        f.update({k + "rb.ssrc": r.ssrc, k + "rb.fraction": r.fraction_lost,
                                  k + "rb.lost": r.packets_lost, k + "rb.high": r.highest_sequence,
                                  k + "rb.jitter": r.jitter, k + "rb.lsr": r.lsr, k + "rb.dlsr": r.dlsr})
                elif isinstance(pk, RtcpSdesPacket):
                    for c in pk.chunks:
                        f[k + "ssrc"] = c.ssrc
                        for t, v in c.items:
                            f[k + f"item{t}"] = v.decode()
                elif isinstance(pk, RtcpRtpfbPacket):
                    f.update({k + "fmt": pk.fmt, k + "ssrc": pk.ssrc, k + "media": pk.media_ssrc,
                              k + "lost": ",".join(map(str, pk.lost))})
                elif isinstance(pk, RtcpPsfbPacket):
                    f.update({k + "fmt": pk.fmt, k + "ssrc": pk.ssrc, k + "media": pk.media_ssrc})
                    if pk.fmt == 15:
                        bitrate, ssrcs = unpack_remb_fci(pk.fci)
                        f.update({k + "bitrate": bitrate, k + "ssrcs": ",".join(map(str, ssrcs))})
        print(name, " ".join(f"{a}={b}" for a, b in f.items()))


def nack(lists):
    for i, text in enumerate(lists):
        lost = [int(x) for x in text.split(",")]
        print(f"nack{i}", bytes(RtcpRtpfbPacket(fmt=1, ssrc=0, media_ssrc=SSRC, lost=lost)).hex())


if __name__ == "__main__":
    if sys.argv[1] == "nack":
        nack(sys.argv[2:])
    else:
        {"write": write, "read": read}[sys.argv[1]]()
