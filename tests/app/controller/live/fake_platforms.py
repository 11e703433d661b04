#!/usr/bin/env python3
"""The tests' fake live platforms: HTTPS on loopback with a certificate from a private CA.

  fake_platforms.py DIR

Creates DIR/ca.pem on first use, prints "READY <port>" and serves until killed.
  GET  authorisation pages (/o/oauth2/v2/auth, /oauth2/authorize, /page/login.html):
       302 to the query's redirect_uri with a new code and the state it got
  POST token endpoints (/token, /oauth2/token, /openplatform/exchangetoken,
       /openplatform/refreshtoken): the RFC 6749 section 4.1.3 form of a code exchange
       (known code, the same redirect_uri as the authorisation, client_id, the PKCE
       verifier of the challenge) or a refresh form
  GET  relay members' authorisation pages (/platform/oauth/connect/, /v2/auth/authorize/,
       /i/oauth2/authorize, /oauth2/connect): 302 to the relay callback with a code
  GET  relay callbacks (/authuser/api/M/authorize/callback[/]): keep the code by its state
  GET  relay polls (/authuser/api/M/authorize/poll/, .../getCode): {"code": C} once the
       state has a code, else {} (Kuaishou: the bare code, else "not exists")
  POST relay token endpoints (/authuser/api/M/token/) and GET /oauth2/access_token: the
       code of an authorisation, its redirect_uri, X's verifier against the challenge,
       Kuaishou's app id and secret
  GET  /v18.0/dialog/oauth: Facebook's dialog for Facebook (302 to the maker API's
       callback) and Instagram (302 to the relay callback)
  GET  the Graph API (/v18.0/...): the token in an "Authorization: Bearer" header and
       not in the query (the token extension excepted, which needs its four
       parameters); the scripted answer of PATH@TOKEN, else of PATH, else a default
  POST /v18.0/ID/live_videos: a form in key order with known keys only; the answer of
       "POST " + PATH, else of PATH
  GET  everything else: the scripted answer of the path
Each request is appended to DIR/requests.jsonl with what was found wrong in it
("problems"). Answers come from DIR/script.json, read at every request:
  {PATH: ANSWER}; ANSWER: {"status": N, "json": VALUE} | {"status": N, "raw": TEXT},
  optionally with "delay": seconds before the answer
  The token endpoints answer {"access_token": ..., "refresh_token": ..., "expires_in": 3600}
  unless scripted; the refresh form takes the path's answer under "refresh:" + PATH.
"""
import base64
import hashlib
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

AUTHORIZE = {"/o/oauth2/v2/auth", "/oauth2/authorize", "/page/login.html"}
TOKEN = {"/token", "/oauth2/token", "/openplatform/exchangetoken", "/openplatform/refreshtoken"}
RELAY_AUTHORIZE = {"/platform/oauth/connect/": "douyin", "/v2/auth/authorize/": "tiktok",
                   "/i/oauth2/authorize": "twitter", "/oauth2/connect": "kuaishou"}
RELAY_CLIENT = {"douyin": "client_key", "tiktok": "client_key", "twitter": "client_id", "kuaishou": "app_id",
                "instagram": "client_id"}
RELAY_CALLBACK = {"/authuser/api/%s/authorize/callback%s" % (m, "" if m == "kuaishou" else "/"): m
                  for m in RELAY_CLIENT}
RELAY_POLL = {"/authuser/api/%s/authorize/%s" % (m, "getCode" if m == "kuaishou" else "poll/"): m
              for m in RELAY_CLIENT}
RELAY_TOKEN = {"/authuser/api/%s/token/" % m: m for m in ("douyin", "tiktok", "twitter", "instagram")}
FB_DIALOG = "/v18.0/dialog/oauth"
FB_CALLBACK = "/api/v1/facebook/oauth/callback"  # at the maker's API server (the fake cloud)
GRAPH_EXTEND = "/v18.0/oauth/access_token"
LIVE_FORM_KEYS = {"access_token", "description", "status", "title"}


def graph_default(path):
    return {
        "/v18.0/me": {"json": {"id": "graph-user", "name": "Graph User"}},
        "/v18.0/me/accounts": {"json": {"data": [{"id": "page-1", "name": "Page One", "access_token": "pt-page-1"}]}},
        "/v18.0/me/groups": {"json": {"data": []}},
        "/v18.0/page-1": {"json": {"instagram_business_account": {"id": "ig-account"}}},
        GRAPH_EXTEND: {"json": {"access_token": "at-extended", "expires_in": 5184000}},
    }.get(path, {"status": 404, "raw": ""})
KUAISHOU_APP = ("app-id", "app-secret")


def make_certs(d):
    ca, key, crt = (os.path.join(d, n) for n in ("ca.pem", "server.key", "server.pem"))
    if os.path.exists(crt):
        return crt, key
    run = lambda *a: subprocess.run(a, check=True, capture_output=True)  # noqa: E731
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(d, "ca.key"),
        "-out", ca, "-subj", "/CN=Fake Platforms Test CA", "-days", "2")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", os.path.join(d, "server.csr"),
        "-subj", "/CN=127.0.0.1")
    ext = os.path.join(d, "san.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", os.path.join(d, "server.csr"), "-CA", ca, "-CAkey",
        os.path.join(d, "ca.key"), "-CAcreateserial", "-out", crt, "-days", "2", "-extfile", ext)
    return crt, key


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, d):
        super().__init__(("127.0.0.1", 0), Handler)
        self.dir = d
        self.lock = threading.Lock()
        self.codes = {}  # code -> authorisation query
        self.relay = {}  # state -> code the relay holds

    def script(self):
        try:
            with open(os.path.join(self.dir, "script.json"), encoding="utf-8") as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def record(self, entry):
        with self.lock, open(os.path.join(self.dir, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def s256(verifier):
    return base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).decode().rstrip("=")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, ans):
        if ans.get("delay"):
            time.sleep(ans["delay"])
        data = ans["raw"].encode() if "raw" in ans else json.dumps(ans.get("json")).encode()
        self.send_response(ans.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def entry(self, method):
        url = urllib.parse.urlsplit(self.path)
        return url, {"method": method, "path": url.path, "query": url.query, "headers": dict(self.headers),
                     "problems": []}

    def do_GET(self):
        url, entry = self.entry("GET")
        q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if url.path in AUTHORIZE:
            entry["params"] = q
            for k in ("response_type", "client_id", "redirect_uri", "scope", "state", "code_challenge",
                      "code_challenge_method"):
                if k not in q:
                    entry["problems"].append("no " + k)
            if q.get("response_type") != "code" or q.get("code_challenge_method") != "S256":
                entry["problems"].append("response_type or challenge method")
            code = "code-" + base64.urlsafe_b64encode(os.urandom(9)).decode()
            with self.server.lock:
                self.server.codes[code] = q
            self.server.record(entry)
            target = q.get("redirect_uri", "") + "?" + urllib.parse.urlencode({"code": code, "state": q.get("state", "")})
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        script = self.server.script()
        if url.path in RELAY_AUTHORIZE or url.path == FB_DIALOG:
            self.relay_authorize(url.path, q, entry)
            return
        if url.path.startswith("/v18.0/"):
            self.graph_get(url.path, q, entry, script)
            return
        if url.path in RELAY_CALLBACK:
            with self.server.lock:
                if q.get("code") and q.get("state"):
                    self.server.relay[q["state"]] = q["code"]
            self.server.record(entry)
            self.reply({"raw": "signed in"})
            return
        if url.path in RELAY_POLL and url.path not in script:
            member = RELAY_POLL[url.path]
            with self.server.lock:
                code = self.server.relay.get(q.get("state", ""))
            self.server.record(entry)
            if member == "kuaishou":
                self.reply({"raw": code if code else "not exists"})
            else:
                self.reply({"json": {"code": code} if code else {}})
            return
        if url.path == "/oauth2/access_token":
            self.check_code(q, "kuaishou", entry)
            if (q.get("app_id"), q.get("app_secret")) != KUAISHOU_APP:
                entry["problems"].append("app credentials")
            if q.get("grant_type") != "authorization_code":
                entry["problems"].append("grant_type")
            self.server.record(entry)
            self.reply(script.get(url.path, {"json": {"access_token": "at-kuaishou", "refresh_token": "rt-kuaishou",
                                                      "open_id": "oid-kuaishou"}}))
            return
        self.server.record(entry)
        self.reply(script.get(url.path, {"status": 404, "raw": ""}))

    def graph_get(self, path, q, entry, script):
        auth = self.headers.get("Authorization", "")
        token = auth[len("Bearer "):] if auth.startswith("Bearer ") else ""
        entry["params"] = q
        if path == GRAPH_EXTEND:
            for k in ("grant_type", "client_id", "client_secret", "fb_exchange_token"):
                if not q.get(k):
                    entry["problems"].append("no " + k)
            if q.get("grant_type") != "fb_exchange_token":
                entry["problems"].append("grant_type")
            token = q.get("fb_exchange_token", "")
        else:
            if not token:
                entry["problems"].append("no bearer token")
            if "access_token" in q:
                entry["problems"].append("token in the query")
        entry["token"] = token
        self.server.record(entry)
        self.reply(script.get(path + "@" + token, script.get(path, graph_default(path))))

    def relay_authorize(self, path, q, entry):
        if path == FB_DIALOG:
            redirect = urllib.parse.urlsplit(q.get("redirect_uri", "")).path
            member = "facebook" if redirect == FB_CALLBACK else "instagram"
        else:
            member = RELAY_AUTHORIZE[path]
        entry["params"] = q
        entry["member"] = member
        for k in (RELAY_CLIENT.get(member, "client_id"), "redirect_uri", "scope", "state", "response_type"):
            if k not in q:
                entry["problems"].append("no " + k)
        if q.get("response_type") != "code":
            entry["problems"].append("response_type")
        if member == "twitter" and (q.get("code_challenge_method") != "S256" or len(q.get("code_challenge", "")) != 43):
            entry["problems"].append("challenge")
        if member != "twitter" and "code_challenge" in q:
            entry["problems"].append("challenge the relay cannot answer")
        if member != "facebook" and RELAY_CALLBACK.get(urllib.parse.urlsplit(q.get("redirect_uri", "")).path) != member:
            entry["problems"].append("redirect_uri is not the relay callback")
        code = "code-" + base64.urlsafe_b64encode(os.urandom(9)).decode()
        with self.server.lock:
            self.server.codes[code] = dict(q, member=member)
        self.server.record(entry)
        target = q.get("redirect_uri", "") + "?" + urllib.parse.urlencode({"code": code, "state": q.get("state", "")})
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def check_code(self, form, member, entry):
        with self.server.lock:
            auth = self.server.codes.pop(form.get("code", ""), None)
        if auth is None or auth.get("member") != member:
            entry["problems"].append("unknown code")
            return
        if member != "kuaishou" and form.get("redirect_uri") != auth.get("redirect_uri"):
            entry["problems"].append("redirect_uri differs from the authorisation")
        if member == "twitter" and s256(form.get("code_verifier", "")) != auth.get("code_challenge"):
            entry["problems"].append("verifier does not match the challenge")
        if member != "twitter" and "code_verifier" in form:
            entry["problems"].append("verifier the relay cannot check")

    def do_POST(self):
        url, entry = self.entry("POST")
        raw = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        entry["body"] = raw
        form = dict(urllib.parse.parse_qsl(raw, keep_blank_values=True))
        entry["form"] = form
        entry["formKeys"] = [k for k, _ in urllib.parse.parse_qsl(raw, keep_blank_values=True)]
        script = self.server.script()
        if url.path in RELAY_TOKEN:
            member = RELAY_TOKEN[url.path]
            self.check_code(form, member, entry)
            self.server.record(entry)
            data = {"access_token": "at-" + member, "refresh_token": "rt-" + member, "open_id": "oid-" + member}
            if member == "instagram":
                data = {"access_token": "at-instagram", "expires_in": 5184000, "user_id": "ig-user"}
            self.reply(script.get(url.path, {"json": {"message": "success", "data": data}}))
            return
        if url.path.startswith("/v18.0/") and url.path.endswith("/live_videos"):
            if not self.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"):
                entry["problems"].append("content type")
            if entry["formKeys"] != sorted(entry["formKeys"]):
                entry["problems"].append("form keys out of order")
            if not set(entry["formKeys"]) <= LIVE_FORM_KEYS or not form.get("access_token"):
                entry["problems"].append("form keys")
            self.server.record(entry)
            self.reply(script.get("POST " + url.path, script.get(url.path, {"json": {"id": "lv-1", "secure_stream_url": ""}})))
            return
        if url.path not in TOKEN:
            self.server.record(entry)
            self.reply(script.get(url.path, {"status": 404, "raw": ""}))
            return
        if not self.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"):
            entry["problems"].append("content type")
        if form.get("grant_type") == "refresh_token":
            self.server.record(entry)
            self.reply(script.get("refresh:" + url.path, {"json": {"access_token": "at-refreshed", "expires_in": 1800}}))
            return
        if form.get("grant_type") != "authorization_code":
            entry["problems"].append("grant_type")
        with self.server.lock:
            auth = self.server.codes.pop(form.get("code", ""), None)
        if auth is None:
            entry["problems"].append("unknown code")
        else:
            if form.get("redirect_uri") != auth.get("redirect_uri"):
                entry["problems"].append("redirect_uri differs from the authorisation")
            if form.get("client_id") != auth.get("client_id"):
                entry["problems"].append("client_id differs")
            if s256(form.get("code_verifier", "")) != auth.get("code_challenge"):
                entry["problems"].append("verifier does not match the challenge")
        self.server.record(entry)
        self.reply(script.get(url.path, {"json": {"access_token": "at-granted", "refresh_token": "rt-granted",
                                                   "expires_in": 3600, "token_type": "bearer"}}))


def main():
    d = sys.argv[1]
    crt, key = make_certs(d)
    server = Server(d)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(crt, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
