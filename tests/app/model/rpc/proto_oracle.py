#!/usr/bin/env python3
"""Independent oracle of the message encodings.

gen CASES SEED [content]: random values of every account and user message (or of every
content message) with python's own encoding.
check CASES RESULTS: the C++ side's encodings (requests) parse back to the values,
and its decodings (replies) equal the values.
"""
import base64
import json
import random
import sys

from google.protobuf.descriptor import FieldDescriptor as FD

import cloud_proto

MESSAGES = [
    "LoginProto.RegisterReq", "LoginProto.RegisterResp", "LoginProto.SendVerifyCodeReq",
    "LoginProto.SendVerifyCodeResp", "LoginProto.SendVerifyCodeByPhoneReq", "LoginProto.SendVerifyCodeByPhoneResp",
    "LoginProto.CheckVerifyCodeReq", "LoginProto.CheckVerifyCodeResp", "LoginProto.CheckVerifyCodeByPhoneReq",
    "LoginProto.CheckVerifyCodeByPhoneResp", "LoginProto.LoginWithEmailPwdReq", "LoginProto.LoginWithVerifyCodeReq",
    "LoginProto.LoginWithPhonePwdReq", "LoginProto.LoginWithVerifyCodeByPhoneReq",
    "LoginProto.LoginWithGoogleOrAppleReq", "LoginProto.UserInfo", "LoginProto.LoginResp",
    "LoginProto.BindNewEmailReq", "LoginProto.BindNewEmailResp", "LoginProto.BindNewPhoneReq",
    "LoginProto.BindNewPhoneResp", "LoginProto.ResetPwdReq", "LoginProto.ResetPwdResp",
    "LoginProto.ResetPwdByPhoneReq", "LoginProto.ResetPwdByPhoneResp", "LoginProto.LoginOutReq",
    "LoginProto.LoginOutResp", "LoginProto.GetVerifyCodeReq", "LoginProto.GetVerifyCodeResp",
    "LoginProto.BindGoogleOrAppleReq", "LoginProto.BindGoogleOrAppleResp", "LoginProto.CancelAccountReq",
    "LoginProto.CancelAccountResp",
    "UserProto.RefreshUserTokenReq", "UserProto.RefreshUserTokenResp", "UserProto.GetUserInfoReq",
    "UserProto.GetUserInfoResp", "UserProto.UpdateProfileReq", "UserProto.UpdateProfileResp",
    "UserProto.GetThirdPartyKeyReq", "UserProto.GetThirdPartyKeyResp", "UserProto.CheckUserTokenReq",
    "UserProto.CheckUserTokenResp",
]

CONTENT_MESSAGES = [
    "AiDramaProto.RefreshScenesReq", "AiDramaProto.SceneCard", "AiDramaProto.RefreshScenesResp",
    "AiDramaProto.GenerateCommonScriptReq", "AiDramaProto.GenerateCustomScriptReq", "AiDramaProto.GeneratedScript",
    "FeedbackProto.CreateFeedbackReq", "FeedbackProto.CreateFeedbackResp",
    "LogReportProto.LogInfo", "LogReportProto.LogReportReq", "LogReportProto.LogReportResp",
]

ALPHABET = "abcXYZ019 @.+-_éü中文😀"


def rand_text(rng, allow_empty=True):
    if allow_empty and rng.random() < 0.25:
        return ""
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 24)))


def rand_int(rng, bits):
    r = rng.random()
    if r < 0.2:
        return 0
    if r < 0.35:
        return -1
    if r < 0.5:
        return -(2 ** (bits - 1))
    return rng.randint(-(2 ** (bits - 1)), 2 ** (bits - 1) - 1)


def rand_values(rng, desc):
    """JSON-safe values: int64 as text, bytes and nested messages as Base64 of their encoding."""
    values = {}
    for f in desc.fields:
        if f.label == FD.LABEL_REPEATED and f.type == FD.TYPE_MESSAGE:
            values[f.name] = [rand_values(rng, f.message_type) for _ in range(rng.randint(0, 3))]
        elif f.label == FD.LABEL_REPEATED:
            values[f.name] = [rand_text(rng, False) for _ in range(rng.randint(0, 3))]
        elif f.type == FD.TYPE_INT32:
            values[f.name] = rand_int(rng, 32)
        elif f.type == FD.TYPE_INT64:
            values[f.name] = str(rand_int(rng, 64))
        elif f.type == FD.TYPE_STRING:
            values[f.name] = rand_text(rng)
        elif f.type == FD.TYPE_BYTES:
            values[f.name] = base64.b64encode(bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 20)))).decode()
        elif f.type == FD.TYPE_MESSAGE:
            values[f.name] = rand_values(rng, f.message_type)
    return values


def fill(msg, values):
    for f in msg.DESCRIPTOR.fields:
        v = values[f.name]
        if f.label == FD.LABEL_REPEATED and f.type == FD.TYPE_MESSAGE:
            for e in v:
                fill(getattr(msg, f.name).add(), e)
        elif f.label == FD.LABEL_REPEATED:
            getattr(msg, f.name).extend(v)
        elif f.type == FD.TYPE_INT64:
            setattr(msg, f.name, int(v))
        elif f.type == FD.TYPE_BYTES:
            setattr(msg, f.name, base64.b64decode(v))
        elif f.type == FD.TYPE_MESSAGE:
            fill(getattr(msg, f.name), v)
        else:
            setattr(msg, f.name, v)
    return msg


def read(msg):
    out = {}
    for f in msg.DESCRIPTOR.fields:
        v = getattr(msg, f.name)
        if f.label == FD.LABEL_REPEATED and f.type == FD.TYPE_MESSAGE:
            out[f.name] = [read(e) for e in v]
        elif f.label == FD.LABEL_REPEATED:
            out[f.name] = list(v)
        elif f.type == FD.TYPE_INT64:
            out[f.name] = str(v)
        elif f.type == FD.TYPE_BYTES:
            out[f.name] = base64.b64encode(v).decode()
        elif f.type == FD.TYPE_MESSAGE:
            out[f.name] = read(v)
        else:
            out[f.name] = v
    return out


def gen(path, seed, names=None):
    rng = random.Random(seed)
    cases = []
    for name in names or MESSAGES:
        cls = cloud_proto.message_class(name)
        for _ in range(40):
            values = rand_values(rng, cls.DESCRIPTOR)
            encoded = fill(cls(), values).SerializeToString()
            cases.append({"msg": name, "values": values, "hex": encoded.hex()})
    with open(path, "w", encoding="utf-8") as f:
        json.dump(cases, f, ensure_ascii=False)


def check(cases_path, results_path):
    cases = json.load(open(cases_path, encoding="utf-8"))
    results = json.load(open(results_path, encoding="utf-8"))
    bad = 0
    seen = set()
    for case, res in zip(cases, results, strict=True):
        cls = cloud_proto.message_class(case["msg"])
        if "encoded" in res:
            got = read(cls.FromString(bytes.fromhex(res["encoded"])))
            if got != case["values"]:
                bad += 1
                print("encode mismatch", case["msg"], case["values"], got)
            seen.add(case["msg"] + " encode")
        if "decoded" in res:
            if res["decoded"] != case["values"]:
                bad += 1
                print("decode mismatch", case["msg"], case["values"], res["decoded"])
            seen.add(case["msg"] + " decode")
    print("checked", len(cases), "cases;", len(seen), "message directions;", bad, "mismatches")
    return 1 if bad else 0


if __name__ == "__main__":
    if sys.argv[1] == "gen":
        gen(sys.argv[2], int(sys.argv[3]), CONTENT_MESSAGES if sys.argv[4:] == ["content"] else None)
    elif sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    elif sys.argv[1] == "parse":
        # parse MSG HEX: the values python reads from an encoding.
        print(json.dumps(read(cloud_proto.message_class(sys.argv[2]).FromString(bytes.fromhex(sys.argv[3]))),
                         ensure_ascii=False))
