"""Python classes of the cloud messages, built by protoc from the .proto mirrors."""
import importlib
import os
import subprocess
import sys
import tempfile

_HERE = os.path.dirname(os.path.abspath(__file__))
_PROTO = os.path.join(_HERE, "proto")
_modules = None


_FILES = {"LoginProto": "login", "UserProto": "user", "AiDramaProto": "aidrama", "FeedbackProto": "feedback",
          "LogReportProto": "logreport"}


def modules():
    """Package name to its module (login_pb2, user_pb2, ...), compiled once per process."""
    global _modules
    if _modules is None:
        out = tempfile.mkdtemp(prefix="vn_cloud_proto_")
        subprocess.run(["protoc", "-I", _PROTO, "--python_out", out] + [f + ".proto" for f in _FILES.values()],
                       check=True)
        sys.path.insert(0, out)
        _modules = {ns: importlib.import_module(f + "_pb2") for ns, f in _FILES.items()}
    return _modules


def message_class(name):
    """The class of "LoginProto.X", "UserProto.X", "AiDramaProto.X", ..."""
    ns, msg = name.split(".")
    return getattr(modules()[ns], msg)
