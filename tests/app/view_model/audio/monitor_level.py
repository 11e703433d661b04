#!/usr/bin/python3
import subprocess, sys
import numpy as np
# Level of the tone on a sink's monitor: the median RMS of the 10 ms windows that carry sound.
src, seconds = sys.argv[1], float(sys.argv[2])
want = int(48000 * seconds) * 8
r = subprocess.Popen(['parec', '-d', src, '--format=float32le', '--rate=48000', '--channels=2', '--latency-msec=20'],
                     stdout=subprocess.PIPE)
d = b''
while len(d) < want:
    c = r.stdout.read(want - len(d))
    if not c:
        break
    d += c
r.terminate()
r.wait()
x = np.frombuffer(d[:len(d) // 8 * 8], dtype='<f4').reshape(-1, 2)[:, 0].astype(np.float64)
n = len(x) // 480
w = np.sqrt(np.mean(x[:n * 480].reshape(n, 480) ** 2, axis=1))
top = w.max() if n else 0.0
print('%.6f' % (np.median(w[w > 0.25 * top]) if top > 1e-4 else 0.0))
