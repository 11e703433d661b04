"""Python classes of the cloud messages, built by protoc from the .proto mirrors."""
import importlib
import os
import subprocess
import sys
import tempfile

_HERE = os.path.dirname(os.path.abspath(__file__))
_PROTO = os.path.join(_HERE, "proto")
_modules = None


def modules():
    """(login_pb2, user_pb2), compiled once per process into a temporary folder."""
    global _modules
    if _modules is None:
        out = tempfile.mkdtemp(prefix="vn_cloud_proto_")
        subprocess.run(["protoc", "-I", _PROTO, "--python_out", out, "login.proto", "user.proto"], check=True)
        sys.path.insert(0, out)
        _modules = (importlib.import_module("login_pb2"), importlib.import_module("user_pb2"))
    return _modules


def message_class(name):
    """The class of "LoginProto.X" or "UserProto.X"."""
    login, user = modules()
    ns, msg = name.split(".")
    return getattr(login if ns == "LoginProto" else user, msg)
