#!/usr/bin/env python3
"""The tests' fake cloud: HTTPS on loopback with a certificate from a private test CA.

  fake_cloud.py DIR [PORT]

Creates DIR/ca.pem (the CA to trust) and the server certificate on first use, prints
"READY <port>" and serves until killed:
  POST /api/v1?rpc_method=M&userid=U     the RPC envelope; "req_body" decoded with the
                                         protoc-built classes of the method's request
  POST /ip2location/api/v1/ip/check      the signed IP check
  POST /api/v1/file_upload?...           the signed multipart upload (email.parser); with
                                         "keepAvatars": true in the script an avatar
                                         ("user.uploadAvatar") is kept and its URL
                                         returned
  GET  /files/NAME                       a kept avatar
  GET  /api/v1/facebook/oauth/callback   the maker API's Facebook callback: keeps the
                                         code by its state
  GET  /api/v1/facebook/oauth/poll       {"code": C} once the state has one, else {}
  POST /api/v1/facebook/oauth/token      {"code": C} (JSON, that key only) of a code the
                                         callback took; POST .../refresh: {"access_token"}
                                         (the answers under "facebook": {PATH: ANSWER})
Each request is appended to DIR/requests.jsonl with what was found wrong in it
("problems"). Answers come from DIR/script.json, read at every request:
  {"rpc": {METHOD: ANSWER}, "ipcheck": ANSWER, "upload": ANSWER,
   "ipCheckKey": TEXT, "uploadKey": TEXT, "keepAvatars": BOOL,
   "uploadUrlByDigest": BOOL (an upload's URL ends in "/" and 16 hex digits of its
   file's SHA-256), "uploadHolds": {SHA256: NAME} (that file's answer holds on NAME)}
  ANSWER: {"status": N, "raw": TEXT} | {"json": VALUE} |
          {"reply": {"msg": "LoginProto.LoginResp", "values": {...}}}  (rpc: data of an
          error_code 0 envelope; absent fields keep their defaults, a bytes field may be
          {"msg": ..., "values": ...} for an embedded message) | {"mode": "hang"} |
          {"mode": "trickle"} | {"mode": "drop"} (closed unanswered)
  Any ANSWER may carry "hold": NAME: the answer waits until the file DIR/NAME exists
  (the rest of the ANSWER, or the default answer, follows).
  An rpc METHOD may map to a list of answers: the n-th request of the method since the
  requests were last cleared takes the n-th answer (the last one from then on).
"""
import base64
import email.parser
import email.policy
import hashlib
import hmac
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

from google.protobuf.descriptor import FieldDescriptor as FD

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cloud_proto  # noqa: E402
import proto_oracle  # noqa: E402

REQUESTS = {
    "login.register": "LoginProto.RegisterReq",
    "login.sendVerifyCode": "LoginProto.SendVerifyCodeReq",
    "login.sendVerifyCodeByPhone": "LoginProto.SendVerifyCodeByPhoneReq",
    "login.checkVerifyCode": "LoginProto.CheckVerifyCodeReq",
    "login.checkVerifyCodeByPhone": "LoginProto.CheckVerifyCodeByPhoneReq",
    "login.loginWithEmailPwd": "LoginProto.LoginWithEmailPwdReq",
    "login.loginWithVerifyCode": "LoginProto.LoginWithVerifyCodeReq",
    "login.loginWithPhonePwd": "LoginProto.LoginWithPhonePwdReq",
    "login.loginWithVerifyCodeByPhone": "LoginProto.LoginWithVerifyCodeByPhoneReq",
    "login.loginWithGoogleOrApple": "LoginProto.LoginWithGoogleOrAppleReq",
    "login.bindNewEmail": "LoginProto.BindNewEmailReq",
    "login.bindNewPhone": "LoginProto.BindNewPhoneReq",
    "login.resetPwd": "LoginProto.ResetPwdReq",
    "login.resetPwdByPhone": "LoginProto.ResetPwdByPhoneReq",
    "login.loginOut": "LoginProto.LoginOutReq",
    "user.refreshUserToken": "UserProto.RefreshUserTokenReq",
    "user.getUserInfo": "UserProto.GetUserInfoReq",
    "user.updateProfile": "UserProto.UpdateProfileReq",
    "user.getThirdPartyKey": "UserProto.GetThirdPartyKeyReq",
    "aidrama.refreshScenes": "AiDramaProto.RefreshScenesReq",
    "aidrama.generateCommonScript": "AiDramaProto.GenerateCommonScriptReq",
    "aidrama.generateCustomScript": "AiDramaProto.GenerateCustomScriptReq",
    "feedback.create_v2": "FeedbackProto.CreateFeedbackReq",
    "log_report.logReport": "LogReportProto.LogReportReq",
}

ENVELOPE_KEYS = {"client_version": str, "client_type": int, "device_name": str, "user_token": str, "req_body": str}


def make_certs(d):
    ca, key, crt = (os.path.join(d, n) for n in ("ca.pem", "server.key", "server.pem"))
    if os.path.exists(crt):
        return crt, key
    run = lambda *a: subprocess.run(a, check=True, capture_output=True)  # noqa: E731
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(d, "ca.key"),
        "-out", ca, "-subj", "/CN=Fake Cloud Test CA", "-days", "2")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", os.path.join(d, "server.csr"),
        "-subj", "/CN=127.0.0.1")
    ext = os.path.join(d, "san.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("openssl", "x509", "-req", "-in", os.path.join(d, "server.csr"), "-CA", ca, "-CAkey",
        os.path.join(d, "ca.key"), "-CAcreateserial", "-out", crt, "-days", "2", "-extfile", ext)
    return crt, key


class Cloud(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, d, port):
        super().__init__(("127.0.0.1", port), Handler)
        self.dir = d
        self.lock = threading.Lock()
        self.fb_states = {}  # state -> code of the Facebook callback
        self.fb_codes = set()  # codes not yet exchanged

    def script(self):
        try:
            with open(os.path.join(self.dir, "script.json"), encoding="utf-8") as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def recorded(self):
        try:
            with self.lock, open(os.path.join(self.dir, "requests.jsonl"), encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def record(self, entry):
        with self.lock, open(os.path.join(self.dir, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

FB_CALLBACK = "/api/v1/facebook/oauth/callback"
FB_POLL = "/api/v1/facebook/oauth/poll"
FB_POST = {"/api/v1/facebook/oauth/token": "code", "/api/v1/facebook/oauth/refresh": "access_token"}


def fill_partial(msg, values):
    """Sets the given fields only; an embedded message in a bytes field is encoded."""
    for f in msg.DESCRIPTOR.fields:
        if f.name not in values:
            continue
        v = values[f.name]
        if f.type == FD.TYPE_BYTES and isinstance(v, dict):
            v = base64.b64encode(fill_partial(cloud_proto.message_class(v["msg"])(), v["values"])
                                 .SerializeToString()).decode()
        _fill_field(msg, f, v)
    return msg


def _fill_field(msg, f, v):
    if f.label == FD.LABEL_REPEATED and f.type == FD.TYPE_MESSAGE:
        for e in v:
            fill_partial(getattr(msg, f.name).add(), e)
    elif f.label == FD.LABEL_REPEATED:
        getattr(msg, f.name).extend(v)
    elif f.type == FD.TYPE_INT64:
        setattr(msg, f.name, int(v))
    elif f.type == FD.TYPE_BYTES:
        setattr(msg, f.name, base64.b64decode(v))
    elif f.type == FD.TYPE_MESSAGE:
        fill_partial(getattr(msg, f.name), v)
    else:
        setattr(msg, f.name, v)


def hmac_b64(key, text):
    return base64.b64encode(hmac.new(key.encode(), text.encode(), hashlib.sha256).digest()).decode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def answer(self, ans, default):
        if ans and "hold" in ans:
            gate = os.path.join(self.server.dir, os.path.basename(ans["hold"]))
            for _ in range(1200):
                if os.path.exists(gate):
                    break
                time.sleep(0.05)
            ans = {k: v for k, v in ans.items() if k != "hold"} or None
        ans = ans if ans is not None else default
        mode = ans.get("mode")
        if mode == "drop":
            self.close_connection = True
            self.connection.close()
            return
        if mode == "hang":
            time.sleep(3600)
            return
        if mode == "trickle":
            # Headers at once, then one byte of a long body every 200 ms.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(100000):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
            return
        if "raw" in ans:
            data = ans["raw"].encode()
        else:
            data = json.dumps(ans.get("json")).encode()
        self.send_response(ans.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        entry = {"path": url.path, "query": url.query, "headers": dict(self.headers), "problems": []}
        script = self.server.script()
        if url.path == "/api/v1":
            self.rpc(entry, query, script)
        elif url.path == "/ip2location/api/v1/ip/check":
            self.ipcheck(entry, script)
        elif url.path == "/api/v1/file_upload":
            self.upload(entry, query, script)
        elif url.path in FB_POST:
            self.facebook_post(entry, url.path, script)
        else:
            self.server.record(entry)
            self.answer({"status": 404, "raw": ""}, None)

    def facebook_post(self, entry, path, script):
        want = FB_POST[path]
        if not self.headers.get("Content-Type", "").startswith("application/json"):
            entry["problems"].append("content type")
        try:
            body = json.loads(self.body())
        except ValueError:
            body = None
        if not isinstance(body, dict) or list(body) != [want] or not isinstance(body[want], str) or not body[want]:
            entry["problems"].append("body is not {%s: ...}" % want)
            body = {}
        entry["body"] = body
        if want == "code":
            with self.server.lock:
                if body.get("code") not in self.server.fb_codes:
                    entry["problems"].append("unknown code")
                self.server.fb_codes.discard(body.get("code"))
        self.server.record(entry)
        token = "at-facebook" if want == "code" else "at-facebook-extended"
        self.answer(script.get("facebook", {}).get(path),
                    {"json": {"error_code": 0, "error_msg": "", "access_token": token, "expires_in": 5184000}})

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path in (FB_CALLBACK, FB_POLL):
            q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
            self.server.record({"path": url.path, "query": url.query, "get": True, "problems": []})
            with self.server.lock:
                if url.path == FB_CALLBACK and q.get("code") and q.get("state"):
                    self.server.fb_states[q["state"]] = q["code"]
                    self.server.fb_codes.add(q["code"])
                code = self.server.fb_states.get(q.get("state", ""))
            if url.path == FB_CALLBACK:
                self.answer({"raw": "signed in"}, None)
            else:
                self.answer(self.server.script().get("facebook", {}).get(url.path),
                            {"json": {"code": code} if code else {}})
            return
        self.server.record({"path": url.path, "query": url.query, "get": True, "problems": []})
        name = os.path.basename(url.path)
        path = os.path.join(self.server.dir, "files", name)
        if not url.path.startswith("/files/") or not name or not os.path.isfile(path):
            self.answer({"status": 404, "raw": ""}, None)
            return
        with open(path, "rb") as f:
            data = f.read()
        kinds = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".webp": "image/webp"}
        self.send_response(200)
        self.send_header("Content-Type", kinds.get(os.path.splitext(name)[1].lower(), "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def rpc(self, entry, query, script):
        raw = self.body()
        method = query.get("rpc_method", [""])[0]
        entry.update(method=method, userid=query.get("userid", [None])[0])
        if entry["userid"] is None:
            entry["problems"].append("no userid")
        if not self.headers.get("Content-Type", "").startswith("application/json"):
            entry["problems"].append("content type " + self.headers.get("Content-Type", ""))
        try:
            env = json.loads(raw)
            entry["envelope"] = env
            if set(env) != set(ENVELOPE_KEYS):
                entry["problems"].append("envelope keys %s" % sorted(env))
            for k, t in ENVELOPE_KEYS.items():
                if not isinstance(env.get(k), t):
                    entry["problems"].append("envelope %s type" % k)
            if env.get("client_type") != 4:
                entry["problems"].append("client_type %r" % env.get("client_type"))
            body = base64.b64decode(env.get("req_body", ""), validate=True)
            entry["req_hex"] = body.hex()
            if method in REQUESTS:
                cls = cloud_proto.message_class(REQUESTS[method])
                entry["req"] = proto_oracle.read(cls.FromString(body))
        except Exception as e:  # noqa: BLE001
            entry["problems"].append("unreadable: %s" % e)
        earlier = sum(1 for r in self.server.recorded() if r.get("method") == method)
        self.server.record(entry)
        ans = script.get("rpc", {}).get(method)
        if isinstance(ans, list):
            ans = ans[min(earlier, len(ans) - 1)] if ans else None
        if ans and "reply" in ans:
            msg = fill_partial(cloud_proto.message_class(ans["reply"]["msg"])(), ans["reply"]["values"])
            ans = {"json": {"error_code": 0, "error_msg": "", "data": base64.b64encode(msg.SerializeToString()).decode()}}
        self.answer(ans, {"json": {"error_code": 0, "error_msg": "", "data": ""}})

    def ipcheck(self, entry, script):
        raw = self.body()
        try:
            req = json.loads(raw)
            entry["body"] = req
            want = hmac_b64(script.get("ipCheckKey", ""), req["content"] + str(req["timestamp"]))
            entry["signatureOk"] = want == req["signature"]
        except Exception as e:  # noqa: BLE001
            entry["problems"].append("unreadable: %s" % e)
        self.server.record(entry)
        self.answer(script.get("ipcheck"), {"json": {"code": 0, "msg": "", "data": {
            "host": "", "country_code": "ZZ", "ip": "127.0.0.1"}}})

    def upload(self, entry, query, script):
        ans = script.get("upload") or {}
        if ans.get("mode") == "hang":
            self.server.record(entry)
            self.answer(ans, None)
            return
        raw = self.body()
        entry.update(method=query.get("rpc_method", [""])[0], userid=query.get("userid", [None])[0])
        head = ("Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type", "")).encode()
        msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + raw)
        parts = []
        kept = None
        for p in msg.iter_parts() if msg.is_multipart() else []:
            payload = p.get_payload(decode=True) or b""
            if p.get_filename() is not None and entry["method"] == "user.uploadAvatar" and script.get("keepAvatars"):
                kept = self.keep(p.get_filename(), payload)
            part = {"name": p.get_param("name", header="content-disposition"),
                    "filename": p.get_filename(), "contentType": p.get("Content-Type")}
            if part["filename"] is None:
                part["value"] = payload.decode("utf-8")
            else:
                part["size"] = len(payload)
                part["sha256"] = hashlib.sha256(payload).hexdigest()
            parts.append(part)
        entry["parts"] = parts
        values = {p["name"]: p.get("value") for p in parts}
        try:
            text = "client_version=%s&client_type=%s&device_name=%s&timestamp=%s&user_token=%s" % tuple(
                values[k] for k in ("client_version", "client_type", "device_name", "timestamp", "user_token"))
            entry["signatureOk"] = hmac_b64(script.get("uploadKey", ""), text) == values.get("signature")
        except KeyError as e:
            entry["problems"].append("missing part %s" % e)
        url = "https://files.vantrel.invalid/f"
        digests = [p["sha256"] for p in parts if "sha256" in p]
        if script.get("uploadUrlByDigest") and digests:
            url += "/" + digests[0][:16]
        holds = script.get("uploadHolds") or {}
        gate = next((holds[d] for d in digests if d in holds), None)
        if gate:
            ans = dict(ans, hold=gate)
        if kept:
            entry["kept"] = kept
            url = "https://127.0.0.1:%d/files/%s" % (self.server.server_address[1], kept)
        self.server.record(entry)
        self.answer(ans if ans else None, {"json": {"error_code": 0, "error_msg": "", "url": url}})

    def keep(self, filename, payload):
        """Stores an uploaded avatar under its digest; the name of the kept file."""
        ext = os.path.splitext(filename)[1].lower()
        name = hashlib.sha256(payload).hexdigest()[:16] + (ext if ext in (".png", ".jpg", ".jpeg", ".webp") else "")
        folder = os.path.join(self.server.dir, "files")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(payload)
        return name


def main():
    d = os.path.abspath(sys.argv[1])
    os.makedirs(d, exist_ok=True)
    crt, key = make_certs(d)
    cloud = Cloud(d, int(sys.argv[2]) if len(sys.argv) > 2 else 0)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(crt, key)
    cloud.socket = ctx.wrap_socket(cloud.socket, server_side=True)
    print("READY %d" % cloud.server_address[1], flush=True)
    cloud.serve_forever()


if __name__ == "__main__":
    main()
