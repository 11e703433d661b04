#!/usr/bin/python3
# Plays a 1 kHz sine of amplitude 0.5 (float32, stereo, 48 kHz) into the sink with pacat
# while parec records the sink's monitor; prints the RMS level of the recorded tone
# (without its first and last 100 ms) and the recording's peak, "rms 0 peak 0" when the
# monitor gave only silence.
import os
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

sink, seconds = sys.argv[1], float(sys.argv[2])
rate = 48000
t = np.arange(int(rate * seconds)) / rate
tone = (0.5 * np.sin(2 * np.pi * 1000 * t)).astype('<f4')
with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, 'tone.f32')
    with open(path, 'wb') as f:
        f.write(np.repeat(tone[:, None], 2, axis=1).tobytes())
    # The stream's own name: the server may still list an earlier recording that has ended.
    stream = 'level-%d' % os.getpid()
    rec = subprocess.Popen(['parec', '-d', sink + '.monitor', '--format=float32le', '--rate=48000',
                            '--channels=2', '--latency-msec=10', '--stream-name=' + stream],
                           stdout=subprocess.PIPE)
    # Play only once this recording stream is connected.
    deadline = time.monotonic() + 10
    while ('media.name = "%s"' % stream) not in subprocess.run(['pactl', 'list', 'source-outputs'],
                                                               capture_output=True, text=True).stdout:
        if time.monotonic() > deadline:
            sys.exit('parec did not connect')
        time.sleep(0.02)
    # Read the recording all along: a full pipe would hold parec back.
    chunks = []
    got = threading.Condition()

    def read():
        while True:
            chunk = os.read(rec.stdout.fileno(), 1 << 16)
            with got:
                chunks.append(chunk)
                got.notify()
            if not chunk:
                return

    reader = threading.Thread(target=read)
    reader.start()
    subprocess.run(['pacat', '--device=' + sink, '--format=float32le', '--rate=48000', '--channels=2', path],
                   check=True)
    # The recording runs on the server's clock: take it until it holds the tone's
    # length and half a second more.
    want = (len(tone) + rate // 2) * 2 * 4
    with got:
        got.wait_for(lambda: sum(len(c) for c in chunks) >= want or (chunks and not chunks[-1]), timeout=20)
    rec.terminate()
    reader.join()
    rec.wait()
    data = b''.join(chunks)
x = np.frombuffer(data[:len(data) // 4 * 4], dtype='<f4').astype(np.float64)
nz = np.nonzero(x)[0]
if len(nz) == 0:
    print('rms 0 peak 0')
    sys.exit(0)
trim = int(0.1 * rate) * 2
seg = x[nz[0] + trim:nz[-1] - trim]
if len(seg) < rate:  # under half of the tone's frames
    sys.exit('only %d of %d samples of the tone recorded (%d in all)' % (nz[-1] - nz[0] + 1, len(tone) * 2, len(x)))
print('rms %.9g peak %.9g' % (np.sqrt(np.mean(seg ** 2)), np.abs(x).max()))
