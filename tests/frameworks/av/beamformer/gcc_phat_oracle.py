#!/usr/bin/python3
"""Reference GCC-PHAT with N-best peaks over the windows in a float32 file.

Usage: gcc_phat_oracle.py FILE CHANNELS WINDOW MARGIN NBEST
Prints one line per channel: delay value delay value ...
"""
import sys

import numpy as np


def nbest(e, margin, k):
    cands = [(j, e[j]) for j in range(1, 2 * margin - 1) if e[j] > e[j - 1] and e[j] > e[j + 1]]
    if not cands:
        cands = [(margin, 0.0001)]
    accepted, out = [], []
    while len(out) < k:
        if not cands:
            out.append(out[0])
            continue
        i = max(range(len(cands)), key=lambda n: (cands[n][1], -n))
        pos, val = cands.pop(i)
        if out and any(abs(pos - a) <= 4 for a in accepted):
            continue
        accepted.append(pos)
        out.append((pos - margin - 1, val))
    return out


def main():
    path, nch, w, margin, k = sys.argv[1], *map(int, sys.argv[2:6])
    x = np.fromfile(path, dtype=np.float32).reshape(nch, w).astype(np.float64)
    n = 2 * int(2 ** np.ceil(np.log2(w)))
    win = (0.54 - 0.46 * np.cos(6.283185307 * np.arange(w) / (w - 1))).astype(np.float32)
    spectra = np.fft.rfft(x * win, n)
    for c in range(nch):
        if c == 0:
            cands = [(0, 1.0)] + [(0, 0.0)] * (k - 1)
        else:
            g = spectra[c] * np.conj(spectra[0])
            mag = np.abs(g)
            p = np.where(mag > 0, g / np.where(mag > 0, mag, 1), 0)
            r = np.fft.irfft(p, n)  # irfft scales by 1/n: the PHAT 1/n of the product
            lags = np.arange(-(margin + 1), margin)
            cands = nbest(r[lags % n], margin, k)
        print(" ".join("%d %.9g" % (d, v) for d, v in cands))


if __name__ == "__main__":
    main()
