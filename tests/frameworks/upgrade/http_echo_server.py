#!/usr/bin/env python3
"""Loopback HTTP(S) server for the HTTP client tests.

Prints its port on the first line of stdout. Requests are echoed back as JSON
(method, path, headers, raw body and the multipart parts as Python's email parser
reads them). Special GET paths: /status/N answers N, /hang never answers, /lines
answers two CR LF separated lines, /file/N answers N bytes (i % 251).
Usage: http_echo_server.py [--tls CERT KEY]
"""
import email
import email.policy
import http.server
import json
import ssl
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _send(self, code, data, ctype="application/json"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _echo(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else b""
        parts = []
        ctype = self.headers.get("Content-Type", "")
        if ctype.startswith("multipart/"):
            raw = b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + body
            msg = email.message_from_bytes(raw, policy=email.policy.HTTP)
            for p in msg.iter_parts():
                parts.append({
                    "name": p.get_param("name", header="content-disposition"),
                    "filename": p.get_filename(),
                    "data": (p.get_payload(decode=True) or b"").decode("latin-1"),
                })
        out = {
            "method": self.command,
            "path": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.decode("latin-1"),
            "parts": parts,
        }
        self._send(200, json.dumps(out).encode())

    def do_GET(self):
        if self.path.startswith("/status/"):
            self._send(int(self.path.split("/")[2]), b"not here", "text/plain")
        elif self.path == "/hang":
            threading.Event().wait(120)
        elif self.path == "/lines":
            self._send(200, b"line1\r\nline2", "text/plain")
        elif self.path.startswith("/file/"):
            size = int(self.path.split("/")[2])
            self._send(200, bytes(i % 251 for i in range(size)), "application/octet-stream")
        else:
            self._echo()

    do_POST = _echo
    do_PUT = _echo
    do_DELETE = _echo


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
