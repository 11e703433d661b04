#!/usr/bin/python3
"""Writes Intel HEX fixtures with python3-intelhex into the folder given.

Good files get <name>.hex and <name>.count (data bytes); bad ones bad_<name>.hex.
"""
import random
import sys

import intelhex
from intelhex import IntelHex

out = sys.argv[1]
rng = random.Random(7)


def data(n):
    return bytes(rng.randrange(256) for _ in range(n))


def good(name, ih, records_before=""):
    path = f"{out}/{name}.hex"
    with open(path, "w") as f:
        f.write(records_before)
        ih.write_hex_file(f, write_start_addr=False)
    with open(f"{out}/{name}.count", "w") as f:
        f.write(str(len(ih)))


def record(count, addr, rtype, payload, delta=0):
    b = bytes([count, addr >> 8, addr & 0xFF, rtype]) + payload
    return ":" + b.hex().upper() + "%02X" % ((-sum(b) + delta) & 0xFF) + "\n"


# Two regions with a gap, above 64 KiB (type 04 records).
ih = IntelHex()
ih.frombytes(data(100), offset=0x08000000)
ih.frombytes(data(300), offset=0x08000400)
good("two_regions", ih)

# Data across a 64 KiB boundary: a second type 04 record in the middle.
ih = IntelHex()
ih.frombytes(data(0x100), offset=0x08000000)
ih.frombytes(data(0x100), offset=0x0800FF80)
good("crossing", ih)

# A segment record (type 02) before data at the start of its segment, CRLF line ends.
seg = data(64)
with open(f"{out}/segment.hex", "w", newline="\r\n") as f:
    f.write(record(2, 0, 0x02, bytes([0x10, 0x00])))
    for off in range(0, len(seg), 16):
        f.write(record(16, off, 0x00, seg[off:off + 16]))
    f.write(":00000001FF\n")
with open(f"{out}/segment.count", "w") as f:
    f.write(str(len(seg)))

ext = record(2, 0, 0x04, bytes([0x08, 0x00]))
eof = ":00000001FF\n"
bad = {
    "checksum": ext + record(16, 0, 0, data(16), delta=1) + eof,
    "count_65": ext + record(65, 0, 0, data(65)) + eof,
    "below_base": ext + record(16, 0x100, 0, data(16)) + record(2, 0, 0x04, bytes([0x07, 0xFF])) +
    record(16, 0xFF00, 0, data(16)) + eof,
    "past_image": ext + record(16, 0, 0, data(16)) + record(2, 0, 0x04, bytes([0x08, 0x02])) +
    record(16, 0, 0, data(16)) + eof,
    "truncated": ext + record(16, 0, 0, data(16))[:20] + "\n",
    "no_eof": ext + record(16, 0, 0, data(16)),
    "record_after_eof": ext + record(16, 0, 0, data(16)) + eof + record(16, 0x10, 0, data(16)),
    "binary_in_text": ext + record(16, 0, 0, data(16)) + "\x01\x02" + eof,
    # The second record rewrites the last 8 bytes of the first.
    "overlap": ext + record(16, 0, 0, data(16)) + record(16, 8, 0, data(16)) + eof,
    # The same address reached again through another extended address record.
    "overlap_by_base": ext + record(16, 0x10, 0, data(16)) + record(2, 0, 0x04, bytes([0x08, 0x01])) +
    record(16, 0, 0, data(16)) + record(2, 0, 0x04, bytes([0x08, 0x00])) + record(1, 0x1F, 0, data(1)) + eof,
}
for name, text in bad.items():
    with open(f"{out}/bad_{name}.hex", "w") as f:
        f.write(text)
# intelhex itself refuses the overlapping ones.
for name in ("overlap", "overlap_by_base"):
    try:
        IntelHex(f"{out}/bad_{name}.hex")
    except intelhex.AddressOverlapError:
        continue
    sys.exit(f"intelhex took bad_{name}.hex")
# Binary bytes after the end-of-file record.
with open(f"{out}/bad_binary_after_eof.hex", "wb") as f:
    f.write((ext + record(16, 0, 0, data(16)) + eof).encode() + data(64))
with open(f"{out}/eof_only.hex", "w") as f:
    f.write(eof)
