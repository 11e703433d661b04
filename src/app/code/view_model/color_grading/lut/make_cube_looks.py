#!/usr/bin/env python3
"""Writes the five colour-grading looks as 32-point .cube files (domain 0..1, six decimals).

Usage: make_cube_looks.py OUTDIR

Each look is one formula of the input (r, g, b) in 0..1, with
  luma(c) = 0.2126 r + 0.7152 g + 0.0722 b
  s(x)    = x*x*(3 - 2x)                      (smooth S-curve)
  clip(x) = min(1, max(0, x))
  posi:   per channel clip(L + 1.25 (c - L)) with c' = 0.5 c + 0.5 s(c), L = luma(c')
          (positive film: more contrast, a little more colour)
  nega:   per channel 0.06 + 0.88 c^0.9, then red x0.97, blue x1.03, clipped
          (negative film: lifted blacks, soft highlights, cool cast)
  jfilm:  r 0.04 + 0.94 s'(r), g 0.03 + 0.92 g, b 0.05 + 0.85 b with s'(x) = 0.7 x + 0.3 s(x)
          (warm and faded, quiet greens)
  bleach: o = overlay(L, c) = 2 L c below L 0.5, else 1 - 2 (1 - L)(1 - c);
          per channel clip(0.4 c + 0.6 o) mixed 0.5 towards its luma
          (bleach bypass: high contrast, low saturation)
  mono:   every channel clip(0.5 L + 0.5 s(L)) with L = luma(c)
          (black and white)
"""
import os
import sys

N = 32


def s(x):
    return x * x * (3.0 - 2.0 * x)


def clip(x):
    return min(1.0, max(0.0, x))


def luma(r, g, b):
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def posi(r, g, b):
    c = [0.5 * v + 0.5 * s(v) for v in (r, g, b)]
    lum = luma(*c)
    return [clip(lum + 1.25 * (v - lum)) for v in c]


def nega(r, g, b):
    c = [0.06 + 0.88 * v ** 0.9 for v in (r, g, b)]
    return [clip(c[0] * 0.97), clip(c[1]), clip(c[2] * 1.03)]


def jfilm(r, g, b):
    return [clip(0.04 + 0.94 * (0.7 * r + 0.3 * s(r))), clip(0.03 + 0.92 * g), clip(0.05 + 0.85 * b)]


def bleach(r, g, b):
    lum = luma(r, g, b)

    def overlay(c):
        return 2.0 * lum * c if lum < 0.5 else 1.0 - 2.0 * (1.0 - lum) * (1.0 - c)

    c = [clip(0.4 * v + 0.6 * overlay(v)) for v in (r, g, b)]
    l2 = luma(*c)
    return [clip(0.5 * v + 0.5 * l2) for v in c]


def mono(r, g, b):
    lum = luma(r, g, b)
    v = clip(0.5 * lum + 0.5 * s(lum))
    return [v, v, v]


LOOKS = {"posi": posi, "nega": nega, "jfilm": jfilm, "bleach": bleach, "mono": mono}


def write(path, name, fn):
    lines = ["# Colour-grading look: " + name, "# 32-point table, red index fastest", "LUT_3D_SIZE 32",
             "DOMAIN_MIN 0.0 0.0 0.0", "DOMAIN_MAX 1.0 1.0 1.0"]
    for k in range(N):
        for j in range(N):
            for i in range(N):
                out = fn(i / (N - 1), j / (N - 1), k / (N - 1))
                lines.append("%.6f %.6f %.6f" % tuple(out))
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, fn in LOOKS.items():
        write(os.path.join(out, name + ".cube"), name, fn)


if __name__ == "__main__":
    main()
