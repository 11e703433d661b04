#!/usr/bin/env python3
"""The browser's side of a loopback sign-in, for the tests.

  oauth_client.py jwt NONCE            an HS256 ID token with that nonce claim
  oauth_client.py send PORT HEX [N]    sends the bytes to 127.0.0.1:PORT (split after N
                                       bytes into two writes 50 ms apart), then prints
                                       the answer's bytes as hex once the peer closes
"""
import socket
import sys
import time

import jwt


def main():
    if sys.argv[1] == "jwt":
        print(jwt.encode({"nonce": sys.argv[2]}, "k", algorithm="HS256"))
        return
    port, data = int(sys.argv[2]), bytes.fromhex(sys.argv[3])
    split = int(sys.argv[4]) if len(sys.argv) > 4 else len(data)
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(data[:split])
        if split < len(data):
            time.sleep(0.05)
            s.sendall(data[split:])
        out = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                out += chunk
        except ConnectionResetError:
            pass
    print("ANSWER " + out.hex())


if __name__ == "__main__":
    main()
