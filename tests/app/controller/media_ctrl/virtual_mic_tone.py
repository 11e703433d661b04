#!/usr/bin/python3
# Records `seconds` of float32 stereo 48 kHz from a source with parec and describes the
# tone in its left channel once the leading silence and the next 200 ms are dropped:
# "rms R level L corr C good G minwin A maxwin B seconds S hz F bursts N gaps M at ...".
# L is the RMS of the 10 ms windows outside the gaps; corr the lowest correlation of a
# 100 ms window with the best sine of the tone's frequency, good the share of windows
# above 0.99; minwin and maxwin the lowest and highest RMS of a 10 ms window over R; gaps counts the 10 ms windows below
# 0.9 of R and gives the first seconds they start at, bursts the runs of such windows
# more than 0.5 s apart. Silence prints "rms 0 peak 0".
#
# With a third argument, the CLOCK_MONOTONIC nanoseconds at which the probe microphone
# took its sample 0, it also prints " delays D,D,... ms": for every whole second of the
# recording, the time from a sample's capture to its arrival here. Arrival: every read
# is stamped on CLOCK_MONOTONIC; within a second the earliest stamp less the frames read
# so far (at 48 kHz) places the frames. Capture: the probe's white noise (the same
# splitmix64 formula, resampled to 48 kHz through the FFT, exact for a periodic signal)
# is found by cross-correlation with the 1 kHz tone notched out; "nan" for a second
# without a clear peak (8 times the correlation's RMS).
import os
import subprocess
import sys
import time

import numpy as np

source, seconds = sys.argv[1], float(sys.argv[2])
origin_ns = int(sys.argv[3]) if len(sys.argv) > 3 else None
rate = 48000
want = int(rate * seconds) * 2 * 4
rec = subprocess.Popen(['parec', '-d', source, '--format=float32le', '--rate=48000', '--channels=2',
                        '--latency-msec=10'], stdout=subprocess.PIPE)
chunks = []
stamps = []  # (CLOCK_MONOTONIC ns after a read, bytes read so far)
got = 0
while got < want:
    chunk = os.read(rec.stdout.fileno(), min(1 << 16, want - got))
    if not chunk:
        break
    chunks.append(chunk)
    got += len(chunk)
    stamps.append((time.monotonic_ns(), got))
rec.terminate()
rec.wait()
data = b''.join(chunks)
x = np.frombuffer(data[:len(data) // 8 * 8], dtype='<f4').astype(np.float64).reshape(-1, 2)
nz = np.nonzero(x[:, 0])[0]
if len(nz) == 0:
    print('rms 0 peak 0')
    sys.exit(0)
start = nz[0] + rate // 5
seg = x[start:, 0]
if len(seg) < rate:
    sys.exit('only %d frames of sound recorded' % len(seg))



def pitch(y):
    # Peak of the Hann-windowed spectrum, 8 times zero-padded, refined on a parabola.
    n = len(y) * 8
    spectrum = np.abs(np.fft.rfft(y * np.hanning(len(y)), n))
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-300)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n


rms = np.sqrt(np.mean(seg ** 2))
w10 = 480
n10 = len(seg) // w10
win = np.sqrt(np.mean(seg[:n10 * w10].reshape(n10, w10) ** 2, axis=1)) / rms
# The pitch: the median over the whole seconds without a gap (no 10 ms window below 0.9 of
# R), so that a gap or a phase step between two runs of the tone does not move the peak.
clean = [i for i in range(n10 // 100) if np.all(win[i * 100:(i + 1) * 100] >= 0.9)]
hz = float(np.median([pitch(seg[i * rate:(i + 1) * rate]) for i in clean])) if clean else pitch(seg)

w100 = 4800
t = np.arange(w100) / rate
basis = np.stack([np.sin(2 * np.pi * hz * t), np.cos(2 * np.pi * hz * t), np.ones(w100)], axis=1)
corr = 1.0
good = 0
windows = len(seg) // w100
for i in range(windows):
    y = seg[i * w100:(i + 1) * w100]
    coef, _, _, _ = np.linalg.lstsq(basis, y, rcond=None)
    resid = y - basis @ coef
    total = np.sum((y - y.mean()) ** 2)
    r = np.sqrt(max(0.0, 1.0 - np.sum(resid ** 2) / total)) if total > 0 else 0.0
    corr = min(corr, r)
    good += r > 0.99
low = np.nonzero(win < 0.9)[0] * w10 / rate
# The level where the tone plays, outside the gaps.
played = seg[:n10 * w10].reshape(n10, w10)[win >= 0.9]
level = np.sqrt(np.mean(played ** 2)) if len(played) else 0.0
bursts = int(np.sum(np.diff(low) > 0.5)) + 1 if len(low) else 0


def probe(n):
    z = (np.asarray(n, dtype=np.uint64) % np.uint64(8 * 44100) + np.uint64(1)) * np.uint64(0x9E3779B97F4A7C15)
    z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
    z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
    z ^= z >> np.uint64(31)
    return (z >> np.uint64(11)).astype(np.float64) * 2.0 ** -53 * 2.0 - 1.0


def delays_ms():
    n44, n48 = 8 * 44100, 8 * rate
    ref = probe(np.arange(n44))
    spec = np.fft.rfft(ref)
    ref48 = np.fft.irfft(np.concatenate([spec, np.zeros(n48 // 2 + 1 - len(spec))]), n48)
    freqs = np.fft.rfftfreq(n48, 1.0 / rate)
    keep = (np.abs(freqs - 1000.0) > 50.0) & (freqs > 100.0)
    ref_spec = np.conj(np.fft.rfft(ref48))
    t_ns = np.array([s[0] for s in stamps], dtype=np.float64)
    frames_read = np.array([s[1] // 8 for s in stamps], dtype=np.float64)
    out = []
    second = rate
    for k0 in range(start, len(x) - second + 1, second):
        # Arrival of frame k0: the earliest read stamp of this second, placed back by the
        # frames read since k0.
        near = (frames_read > k0) & (frames_read <= k0 + second)
        if not np.any(near):
            continue
        arrival_ns = np.min(t_ns[near] - (frames_read[near] - k0) * 1e9 / rate)
        buf = np.zeros(n48)
        idx = (np.arange(k0, k0 + second)) % n48
        buf[idx] = x[k0:k0 + second, 0]
        c = np.fft.irfft(np.fft.rfft(buf) * ref_spec * keep, n48)
        lag = int(np.argmax(c))  # x[k] ~ ref48[(k - lag) mod n48]
        # A second with a gap or without the probe has no clear peak.
        if c[lag] < 8.0 * np.sqrt(np.mean(c ** 2)):
            out.append(float('nan'))
            continue
        # Reference frame j of frame k0 is (k0 - lag) mod n48, plus a whole number of
        # periods; its capture time is origin + j / rate. The delay lies in [-0.5 s, 7.5 s).
        base = (arrival_ns - origin_ns) / 1e9 * rate - (k0 - lag)
        periods = np.floor((base + 0.5 * rate) / n48)
        out.append((base - periods * n48) / rate * 1000.0)
    return out


extra = ''
if origin_ns is not None:
    extra = ' delays ' + ','.join('%.2f' % d for d in delays_ms())
print('rms %.9g level %.9g corr %.9g good %.6g minwin %.6g maxwin %.6g seconds %.3f hz %.6g bursts %d gaps %d at %s' %
      (rms, level, corr, good / max(1, windows), win.min(), win.max(), len(seg) / rate, hz, bursts, len(low),
       ','.join('%.2f' % t for t in low[:20])) + extra)
