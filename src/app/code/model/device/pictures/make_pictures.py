#!/usr/bin/env python3
"""Draws the device pictures the program names but does not ship as artwork: the DRAVIK Pro
camera (device and rotated views) and the LED-indicator pictures of the two dual-light
models. Plain shapes, written as RGBA PNG without outside modules.

usage: make_pictures.py <out-dir>   (writes device/, device_rotate/ and the two light folders)
"""
import math
import os
import struct
import sys
import zlib

COLOURS = {
    "blue": (40, 110, 255),
    "green": (40, 200, 90),
    "red": (235, 50, 45),
    "yellow": (250, 200, 30),
}
LIGHTS = {"morrin_4k_dual_light": ["blue", "green", "red"],
          "tessal_4k_dual_light": ["yellow", "blue", "green", "red"]}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def blend(self, x, y, rgb, a):
        if not (0 <= x < self.w and 0 <= y < self.h) or a <= 0:
            return
        r0, g0, b0, a0 = self.px[y][x]
        a = min(1.0, a)
        out_a = a + a0 / 255 * (1 - a)
        mix = lambda c, c0: int(round((c * a + c0 * a0 / 255 * (1 - a)) / out_a)) if out_a else 0
        self.px[y][x] = (mix(rgb[0], r0), mix(rgb[1], g0), mix(rgb[2], b0), int(round(out_a * 255)))

    def ellipse(self, cx, cy, rx, ry, rgb, ring=None):
        """Filled ellipse (or a ring of width `ring`), edges smoothed over one pixel."""
        for y in range(int(cy - ry - 2), int(cy + ry + 3)):
            for x in range(int(cx - rx - 2), int(cx + rx + 3)):
                d = math.hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry) * min(rx, ry)
                r = min(rx, ry)
                a = min(1.0, max(0.0, r - d + 0.5))
                if ring is not None:
                    a = min(a, max(0.0, d - (r - ring) + 0.5))
                self.blend(x, y, rgb, a)

    def rect(self, x0, y0, x1, y1, rgb, radius=0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                dx = max(x0 + radius - (x + 0.5), 0, (x + 0.5) - (x1 - radius))
                dy = max(y0 + radius - (y + 0.5), 0, (y + 0.5) - (y1 - radius))
                a = 1.0 if radius == 0 else min(1.0, max(0.0, radius - math.hypot(dx, dy) + 0.5))
                self.blend(x, y, rgb, a)

    def png(self, path):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.px)
        chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def camera(led=None, w=240, h=160):
    """A gimbal camera: base, stand, yoke and a round head with its lens; `led` lights the
    indicator under the lens."""
    c = Canvas(w, h)
    body, dark, glass = (200, 203, 210), (60, 62, 70), (25, 30, 45)
    cx = w / 2
    c.rect(cx - 46, h - 26, cx + 46, h - 10, body, radius=8)
    c.rect(cx - 9, h - 62, cx + 9, h - 24, body, radius=4)
    c.rect(cx - 48, h - 74, cx + 48, h - 58, body, radius=7)
    c.ellipse(cx, h - 112, 44, 44, body)
    c.ellipse(cx, h - 112, 26, 26, dark)
    c.ellipse(cx, h - 112, 17, 17, glass)
    c.ellipse(cx - 5, h - 117, 5, 5, (120, 140, 190))
    c.ellipse(cx, h - 78 + 2, 5, 5, COLOURS[led] if led else (120, 122, 130))
    if led:
        c.ellipse(cx, h - 76, 11, 11, COLOURS[led], ring=4)
    return c


def dot(colour, selected, size=32):
    c = Canvas(size, size)
    c.ellipse(size / 2, size / 2, size / 2 - 6, size / 2 - 6, COLOURS[colour])
    if selected:
        c.ellipse(size / 2, size / 2, size / 2 - 1, size / 2 - 1, (255, 255, 255), ring=2.5)
    return c


def main():
    out = sys.argv[1]
    camera().png(os.path.join(out, "device", "Dravik_Pro.png"))
    camera().png(os.path.join(out, "device_rotate", "Dravik_Pro.png"))
    for folder, colours in LIGHTS.items():
        for colour in colours:
            base = os.path.join(out, folder, colour)
            camera(colour).png(base + "_light_device.png")
            dot(colour, False).png(base + "_light.png")
            dot(colour, True).png(base + "_light_sel.png")


if __name__ == "__main__":
    main()
