#!/usr/bin/python3
"""The reference for the UART upgrade benchmark: a bare pyserial stop-and-wait sender.

Sends one file as the upgrade controller does (start device, start target 1, start
partition 1, 2048-byte data frames each waiting for its acknowledgement, end partition
with the MD5 text, end target, end device) to the same device peer, and prints the
seconds the sequence took. Frames are built by the serial-link tests' helpers.
"""
import hashlib
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../tests/frameworks/qt/device/usb_device/serial"))
import serial  # noqa: E402
from uart_camera import control, xor4, xor8  # noqa: E402


def data_frame(payload):
    length = len(payload) + 5
    head = bytes([length & 0xFF, length >> 8, 0x3F])
    return b"\xAA\xBB" + head + bytes([xor4(head + b"\x00") & 0x0F, xor8(payload)]) + payload + b"\xCC\xDD"


class Link:
    def __init__(self, name):
        self.port = serial.Serial(name, 2000000, timeout=5)
        self.buf = b""

    def frame(self):
        while True:
            if len(self.buf) >= 4:
                total = (self.buf[2] | (self.buf[3] << 8)) + 4
                if len(self.buf) >= total:
                    f, self.buf = self.buf[:total], self.buf[total:]
                    return f[2:-2]
            chunk = self.port.read(max(1, self.port.in_waiting))
            if not chunk:
                raise SystemExit("no answer")
            self.buf += chunk

    def command(self, subcmd, payload=b""):
        self.port.write(control(0x29, 0, subcmd, payload))
        while True:
            body = self.frame()
            if (body[2] & 0x1F) == 9 and body[4] == subcmd:
                if body[7] != 0x20:
                    raise SystemExit("refused %d" % subcmd)
                return

    def data(self, payload):
        self.port.write(data_frame(payload))
        while (self.frame()[2] & 0x1F) != 31:
            pass


def main():
    link = Link(sys.argv[1])
    data = open(sys.argv[2], "rb").read()
    name = os.path.basename(sys.argv[2]).encode()
    t0 = time.monotonic()
    link.command(0)
    link.command(1, b"\x01")
    link.command(2, bytes([1]) + len(data).to_bytes(4, "little") + bytes([len(name)]) + name)
    for at in range(0, len(data), 2048):
        link.data(data[at:at + 2048])
    link.command(3, b"\x01\x01" + hashlib.md5(data).hexdigest().encode())
    link.command(4, b"\x01")
    link.command(5)
    print("%.6f" % (time.monotonic() - t0))


if __name__ == "__main__":
    main()
