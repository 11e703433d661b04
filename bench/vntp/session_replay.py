#!/usr/bin/python3
"""Replays a packet list (2-byte length framing) to 127.0.0.1:<port> at <pps> packets per second.

  session_replay.py send <packets> <port> <pps>"""
import socket
import sys
import time


def load(path):
    data = open(path, "rb").read()
    pkts, i = [], 0
    while i + 2 <= len(data):
        n = int.from_bytes(data[i:i + 2], "big")
        pkts.append(data[i + 2:i + 2 + n])
        i += 2 + n
    return pkts


def replay(pkts, port, pps):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    t0 = time.perf_counter()
    for k, p in enumerate(pkts):
        due = t0 + k / pps
        while time.perf_counter() < due:
            pass
        s.sendto(p, ("127.0.0.1", port))
    s.close()


def main():
    if sys.argv[1] != "send":
        sys.exit("usage: session_replay.py send <packets> <port> <pps>")
    replay(load(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))


if __name__ == "__main__":
    main()
