#!/usr/bin/python3
# Records `seconds` of float32 stereo 48 kHz from a source with parec and prints the
# RMS level and the strongest frequency of the recording once its leading silence and
# first 100 ms are dropped, its peak, and the share of its energy within 20 Hz of that
# frequency: "rms R peak P hz F near S" ("rms 0 peak 0 hz 0 near 0" for silence).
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
    print('rms 0 peak 0 hz 0 near 0')
    sys.exit(0)
seg = x[nz[0] + rate // 10:, 0]
if len(seg) < rate // 4:
    sys.exit('only %d frames of sound recorded' % len(seg))
spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
hz = np.argmax(spectrum) * rate / len(seg)
energy = spectrum ** 2
freqs = np.arange(len(spectrum)) * rate / len(seg)
near = energy[np.abs(freqs - hz) <= 20].sum() / energy.sum()
print('rms %.9g peak %.9g hz %.6g near %.6g' % (np.sqrt(np.mean(seg ** 2)), np.abs(x).max(), hz, near))
