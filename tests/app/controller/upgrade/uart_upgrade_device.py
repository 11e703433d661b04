#!/usr/bin/python3
"""A device taking a UART firmware package, at the far end of a serial line.

Frames and checks come from the serial-link tests' camera (uart_camera.py). The device
answers the upgrade commands (function type 9): 0 start device, 1 start target,
2 start partition, 3 end partition, 4 end target, 5 end device; it acknowledges every
data frame, checks partition numbers (from 1, in order), sizes and MD5 texts, and
before answering end device sends one status notification (command 6) per target.
Options: --status CMD=BYTE answers CMD with another status, --silent CMD never answers
CMD. Faults of the device's flash and link: --flip N stores the partition byte at offset
N with bit 4 flipped, --short N stores of the data frame reaching offset N only the bytes
before it, --lost N carries out every frame from the N-th data frame on without replying.
A partition whose size or MD5 does not match what was stored is answered with 0x21.
Every command is reported on stdout as one line; a fault as "BAD ...".
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../../frameworks/qt/device/usb_device/serial"))
import serial  # noqa: E402
from uart_camera import ack, check, control, say  # noqa: E402

UPGRADE = 9


class Device:
    def __init__(self, port, status, silent, faults):
        self.port = port
        self.status = status
        self.silent = silent
        self.faults = faults
        self.quiet = False
        self.targets = []
        self.partition = None  # [number, size, data]
        self.expected_number = 1
        self.data_frames = 0

    def reply(self, cmd, payload):
        if not self.quiet:
            self.port.write(control(0x29, 0, cmd, payload, flags=0x10))

    def answer(self, cmd, verdict=0x20):
        if cmd in self.silent:
            return
        self.reply(cmd, bytes([self.status.get(cmd, verdict)]))

    def control(self, body):
        cmd, payload = body[4], body[7:]
        if (body[2] & 0x1F) != UPGRADE:
            say("BAD function %02x" % body[2])
            return
        if cmd == 0:
            say("cmd 0")
        elif cmd == 1:
            self.targets.append(payload[0])
            self.expected_number = 1
            say("cmd 1 t=%d" % payload[0])
        elif cmd == 2:
            number = payload[0]
            size = int.from_bytes(payload[1:5], "little")
            name_len = payload[5]
            name = payload[6:].decode("utf-8")
            if number != self.expected_number:
                say("BAD partition number %d, expected %d" % (number, self.expected_number))
            if name_len != len(name.encode("utf-16-le")) // 2:
                say("BAD name length %d for %s" % (name_len, name))
            self.partition = [number, size, bytearray()]
            say("cmd 2 n=%d size=%d name=%s" % (number, size, name))
        elif cmd == 3:
            target, number, md5 = payload[0], payload[1], payload[2:].decode("ascii")
            verdict = 0x20
            if self.partition is None or number != self.partition[0]:
                say("BAD end of partition %d not started" % number)
                verdict = 0x21
            else:
                data = bytes(self.partition[2])
                if len(data) != self.partition[1]:
                    say("BAD size %d, announced %d" % (len(data), self.partition[1]))
                    verdict = 0x21
                if hashlib.md5(data).hexdigest() != md5:
                    say("BAD md5 %s" % md5)
                    verdict = 0x21
                say("cmd 3 t=%d n=%d bytes=%d md5=%s" % (target, number, len(data), md5))
            self.expected_number += 1
            self.partition = None
            self.answer(cmd, verdict)
            return
        elif cmd == 4:
            say("cmd 4 t=%d" % payload[0])
        elif cmd == 5:
            say("cmd 5")
            if 5 not in self.silent:
                for t in self.targets:
                    self.reply(6, bytes([t, 0x20]))
        else:
            say("BAD cmd %d" % cmd)
            return
        self.answer(cmd)

    def data(self, body):
        payload = bytearray(body[5:])
        if self.data_frames + 1 == self.faults.get("lost", 0):
            self.quiet = True
            say("quiet from data frame %d" % (self.data_frames + 1))
        if self.partition is None:
            say("BAD data outside a partition")
        else:
            stored = self.partition[2]
            start = len(stored)
            cut = self.faults.get("short", -1)
            if start <= cut < start + len(payload):
                payload = payload[:cut - start]
                self.faults.pop("short")
            flip = self.faults.get("flip", -1)
            if start <= flip < start + len(payload):
                payload[flip - start] ^= 0x10
                self.faults.pop("flip")
            stored += payload
        self.data_frames += 1
        if self.data_frames % 64 == 0:
            say("data %d" % self.data_frames)
        if not self.quiet:
            self.port.write(ack(b"\x00"))


def main():
    status, silent, faults = {}, set(), {}
    args = sys.argv[2:]
    while args:
        opt = args.pop(0)
        if opt == "--status":
            cmd, value = args.pop(0).split("=")
            status[int(cmd)] = int(value, 0)
        elif opt == "--silent":
            silent.add(int(args.pop(0)))
        elif opt in ("--flip", "--short", "--lost"):
            faults[opt[2:]] = int(args.pop(0), 0)
    port = serial.Serial(sys.argv[1], 115200, timeout=0.05)
    device = Device(port, status, silent, faults)
    say("ready")
    buf = b""
    while True:
        try:
            buf += port.read(max(1, port.in_waiting))
        except serial.SerialException:
            return 0
        while len(buf) >= 4:
            if buf[:2] != b"\xAA\xBB":
                say("BAD out of step: %s" % buf[:16].hex())
                return 1
            total = (buf[2] | (buf[3] << 8)) + 4
            if len(buf) < total:
                break
            frame, buf = buf[:total], buf[total:]
            if frame[-2:] != b"\xCC\xDD":
                say("BAD no end code")
                return 1
            body = frame[2:-2]
            fault = check(body)
            if fault:
                say("BAD " + fault)
                return 1
            if (body[2] & 0x1F) == 31:
                device.data(body)
            else:
                device.control(body)


if __name__ == "__main__":
    sys.exit(main())
