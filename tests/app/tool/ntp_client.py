#!/usr/bin/env python3
"""Sends one 32-byte time request to 127.0.0.1:PORT and checks the reply on its own:
prints 'ok <T - expected local seconds> <echoed device time>' or 'bad <reason>'."""
import socket
import struct
import sys
import time

port = int(sys.argv[1])
device_time = float(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(5)
request = bytes(range(24)) + struct.pack("<d", device_time)
s.sendto(request, ("127.0.0.1", port))
data, _ = s.recvfrom(1024)
if len(data) != 32:
    print("bad length", len(data))
    sys.exit(0)
t0, echo, t2, t3 = struct.unpack("<4d", data)
local_now = time.time() + time.localtime().tm_gmtoff
if not (t0 == t2 == t3):
    print("bad slots", t0, t2, t3)
elif data[8:16] != request[24:32]:
    print("bad echo")
else:
    print("ok %.3f %r" % (t0 - local_now, echo))
