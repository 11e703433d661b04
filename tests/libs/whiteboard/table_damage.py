#!/usr/bin/python3
"""The table embedding step accepts the shipped table and fails on damaged copies."""
import os
import struct
import subprocess
import sys

tool, table, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)
data = open(table, "rb").read()


def embed(blob):
    path = os.path.join(work, "table.tbl")
    with open(path, "wb") as f:
        f.write(blob)
    r = subprocess.run([tool, path, os.path.join(work, "t.cpp"), os.path.join(work, "t.bin")], capture_output=True)
    return r.returncode, r.stderr.decode()


rc, err = embed(data)
assert rc == 0, err
second = bytearray(data)
struct.pack_into("<i", second, 12 + 12, 4)  # layer 0: 4 input channels
damaged = {
    "truncated": data[:-100],
    "bad magic": b"X" + data[1:],
    "changed shape": bytes(second),
    "trailing bytes": data + b"\0" * 4,
}
for name, blob in damaged.items():
    rc, err = embed(blob)
    assert rc != 0 and "weight table:" in err, (name, rc, err)
    print("%s: refused (%s)" % (name, err.strip()))
