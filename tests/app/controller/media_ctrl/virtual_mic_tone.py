#!/usr/bin/python3
# Records `seconds` of float32 stereo 48 kHz from a source with parec and describes the
# tone in its left channel once the leading silence and the next 200 ms are dropped:
# "rms R level L corr C good G minwin A maxwin B seconds S hz F bursts N gaps M at ...".
# L is the RMS of the 10 ms windows outside the gaps; corr the lowest correlation of a
# 100 ms window with the best sine of the tone's frequency, good the share of windows
# above 0.99; minwin and maxwin the lowest and highest RMS of a 10 ms window over R; gaps counts the 10 ms windows below
# 0.9 of R and gives the first seconds they start at, bursts the runs of such windows
# more than 0.5 s apart. Silence prints "rms 0 peak 0".
import subprocess
import sys

import numpy as np

source, seconds = sys.argv[1], float(sys.argv[2])
rate = 48000
want = int(rate * seconds) * 2 * 4
rec = subprocess.Popen(['parec', '-d', source, '--format=float32le', '--rate=48000', '--channels=2',
                        '--latency-msec=10'], stdout=subprocess.PIPE)
data = b''
while len(data) < want:
    chunk = rec.stdout.read(min(1 << 16, want - len(data)))
    if not chunk:
        break
    data += chunk
rec.terminate()
rec.wait()
x = np.frombuffer(data[:len(data) // 8 * 8], dtype='<f4').astype(np.float64).reshape(-1, 2)
nz = np.nonzero(x[:, 0])[0]
if len(nz) == 0:
    print('rms 0 peak 0')
    sys.exit(0)
seg = x[nz[0] + rate // 5:, 0]
if len(seg) < rate:
    sys.exit('only %d frames of sound recorded' % len(seg))

spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
k = int(np.argmax(spectrum[1:-1])) + 1
a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-300)
hz = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / len(seg)

rms = np.sqrt(np.mean(seg ** 2))
w10 = 480
n10 = len(seg) // w10
win = np.sqrt(np.mean(seg[:n10 * w10].reshape(n10, w10) ** 2, axis=1)) / rms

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
print('rms %.9g level %.9g corr %.9g good %.6g minwin %.6g maxwin %.6g seconds %.3f hz %.6g bursts %d gaps %d at %s' %
      (rms, level, corr, good / max(1, windows), win.min(), win.max(), len(seg) / rate, hz, bursts, len(low),
       ','.join('%.2f' % t for t in low[:20])))
