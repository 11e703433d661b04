#!/usr/bin/env python3
"""Loopback HTTPS firmware server for the upgrade tests.

Usage: firmware_server.py DOCROOT CERT KEY SIGNING_KEY

POST /api/v3/firmware/models/NAME checks the request's HMAC-SHA256 signature
(content + decimal timestamp, Base64) and answers DOCROOT/answers/NAME.json; a bad
signature gets 401. GET /PATH serves DOCROOT/PATH; /truncated/, /oversized/ and
/stalled/ in front of a path serve that file cut short, with bytes added, or stop
sending after a few bytes; /held/ serves it whole once DOCROOT/release exists. Every request's method and path is appended to
DOCROOT/requests.log. Prints the port on the first line.
"""
import base64
import hashlib
import hmac
import http.server
import json
import os
import ssl
import sys
import time

DOCROOT, CERT, KEY, SIGNING_KEY = sys.argv[1:5]


def log_request(method, path):
    with open(os.path.join(DOCROOT, "requests.log"), "a") as f:
        f.write("%s %s\n" % (method, path))
        f.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _send(self, code, body, ctype="application/json", length=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_POST(self):
        log_request("POST", self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        try:
            req = json.loads(body)
            content = req["content"].encode()
            ts = req["timestamp"]
            expected = base64.b64encode(
                hmac.new(SIGNING_KEY.encode(), content + str(ts).encode(), hashlib.sha256).digest()).decode()
            ok = (isinstance(ts, int) and hmac.compare_digest(expected, req["signature"])
                  and self.headers.get("Content-Type") == "application/json; charset=utf-8"
                  and list(req.keys()) == ["content", "signature", "timestamp"])
        except Exception:
            ok = False
        if not ok:
            self._send(401, b'{"code":401,"msg":"bad signature"}')
            return
        name = self.path.rsplit("/", 1)[-1]
        path = os.path.join(DOCROOT, "answers", name + ".json")
        if not os.path.isfile(path):
            self._send(404, b'{"code":404}')
            return
        with open(path, "rb") as f:
            self._send(200, f.read())

    def do_GET(self):
        log_request("GET", self.path)
        mode, path = "", self.path.split("?", 1)[0]
        for m in ("truncated", "oversized", "stalled", "held"):
            if path.startswith("/" + m + "/"):
                mode, path = m, path[len(m) + 1:]
        local = os.path.normpath(os.path.join(DOCROOT, path.lstrip("/")))
        if not local.startswith(DOCROOT) or not os.path.isfile(local):
            self._send(404, b"not found", "text/plain")
            return
        with open(local, "rb") as f:
            data = f.read()
        if mode == "truncated":
            self._send(200, data[: len(data) // 2], "application/octet-stream", length=len(data))
            self.close_connection = True
        elif mode == "oversized":
            self._send(200, data + b"extra bytes", "application/octet-stream")
        elif mode == "held":
            # Answered whole once the test has put the file "release" into the folder.
            release = os.path.join(DOCROOT, "release")
            deadline = time.monotonic() + 300
            while not os.path.exists(release) and time.monotonic() < deadline:
                time.sleep(0.05)
            self._send(200, data, "application/octet-stream")
        elif mode == "stalled":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:4])
            self.wfile.flush()
            time.sleep(60)
        else:
            self._send(200, data, "application/octet-stream")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(CERT, KEY)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
