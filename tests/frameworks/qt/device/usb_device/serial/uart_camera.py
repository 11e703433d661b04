#!/usr/bin/python3
"""A camera at the far end of a serial line, for the USB serial link tests.

Reads the frames the host sends (AA BB, body, CC DD; the body's first two bytes give
its length), checks the framing, the xor4 and the xor8 with its own code, and answers:
  control type 0x24 subcmd 1 (simple HSL get): noise, then a reply whose payload holds
      CC DD, written in pieces;
  control type 0x24 subcmd 6 (reset): a status reply with 00;
  control type 0x24 subcmd 4 (cube): reports the cube's size and xor8;
  data frames (function type 31): an acknowledgement, after a frame with a bad check
      that must not count as one.
Every frame is reported on stdout as one line; a framing or check fault as "BAD ...".
"""
import sys
import time

import serial


def xor4(data):
    acc = 0
    for b in data:
        acc ^= (b >> 4) ^ (b & 0x0F)
    return acc


def xor8(data):
    acc = 0
    for b in data:
        acc ^= b
    return acc


def control(type_byte, cmd, subcmd, payload, flags=0x10, flip=0):
    length = len(payload) + 7
    head = bytes([length & 0xFF, length >> 8, type_byte, cmd, subcmd, flags & 0xF0])
    head = head[:5] + bytes([(flags & 0xF0) | ((xor4(head) ^ flip) & 0x0F)])
    return b"\xAA\xBB" + head + bytes([xor8(payload)]) + payload + b"\xCC\xDD"


def ack(data, flip=0):
    length = len(data) + 5
    head = bytes([length & 0xFF, length >> 8, 0x3F, 0x10])
    head = head[:3] + bytes([0x10 | ((xor4(head) ^ flip) & 0x0F)])
    return b"\xAA\xBB" + head + bytes([xor8(data)]) + data + b"\xCC\xDD"


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def check(body):
    """The fault in a received body, or None."""
    if (body[2] & 0x1F) == 31:
        if (body[3] & 0x0F) != xor4(body[:3] + bytes([body[3] & 0xF0])):
            return "data xor4"
        if body[4] != xor8(body[5:]):
            return "data xor8"
        return None
    if len(body) < 7:
        return "short control body"
    if (body[5] & 0x0F) != xor4(body[:5] + bytes([body[5] & 0xF0])):
        return "control xor4"
    if body[6] != xor8(body[7:]):
        return "control xor8"
    return None


def answer(port, body):
    if (body[2] & 0x1F) == 31:
        say("stream %d %02x" % (len(body) - 5, xor8(body[5:])))
        port.write(ack(b"\x00", flip=1) + ack(b"\x00"))
        return
    subcmd, payload = body[4], body[7:]
    say("control %02x %d %d %02x" % (body[2], subcmd, len(payload), xor8(payload)))
    if body[2] == 0x24 and subcmd == 1:
        reply = control(0x24, 0, 1, bytes([1, 0xCC, 0xDD, 2, 0xCC, 0xDD, 3]))
        for piece in (b"\x55\x66\x01", reply[:5], reply[5:9], reply[9:]):
            port.write(piece)
            port.flush()
            time.sleep(0.005)
    elif body[2] == 0x24 and subcmd == 6:
        port.write(control(0x24, 0, 6, b"\x00"))


def main():
    port = serial.Serial(sys.argv[1], 115200, timeout=0.05)
    say("ready")
    buf = b""
    while True:
        try:
            chunk = port.read(4096)
        except serial.SerialException:
            return 0
        buf += chunk
        while len(buf) >= 4:
            if buf[:2] != b"\xAA\xBB":
                say("BAD out of step: %s" % buf[:16].hex())
                return 1
            total = (buf[2] | (buf[3] << 8)) + 4
            if len(buf) < total:
                break
            frame, buf = buf[:total], buf[total:]
            if frame[-2:] != b"\xCC\xDD":
                say("BAD no end code: %s" % frame[:16].hex())
                return 1
            body = frame[2:-2]
            fault = check(body)
            if fault:
                say("BAD " + fault)
                return 1
            answer(port, body)


if __name__ == "__main__":
    sys.exit(main())
