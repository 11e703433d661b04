#!/usr/bin/python3
"""Independent NumPy model of the int16 whiteboard pass: int32 sums with wrap-around, the float
requantisation (largest magnitude to 4096, +0.499 truncated, saturated), the SiLU table, the
head's matrix steps in single precision. Runs the trace program on fixture images and checks
every step it records bit for bit.

usage: numpy_reference.py <trace program> <weight table> <work dir>
"""
import ctypes
import os
import struct
import subprocess
import sys

import numpy as np

F32 = np.float32
libm = ctypes.CDLL("libm.so.6")
libm.expf.restype = ctypes.c_float
libm.expf.argtypes = [ctypes.c_float]
libm.exp.restype = ctypes.c_double
libm.exp.argtypes = [ctypes.c_double]
_expf = np.frompyfunc(lambda v: libm.expf(float(v)), 1, 1)


def expf(a):
    return _expf(a).astype(F32)


def read_table(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"VNWBTAB1"
    (count,) = struct.unpack_from("<i", data, 8)
    pos, layers = 12, []
    for _ in range(count):
        pad, stride, k, ci, g, co, scale, trans = struct.unpack_from("<iiiiiifB", data, pos)
        pos += 32
        n = co * ci * k * k
        w = np.frombuffer(data, "<i2", n, pos).reshape(co, ci, k, k).astype(np.int64)
        pos += 2 * n
        b = np.frombuffer(data, "<i4", co, pos).astype(np.int64)
        pos += 4 * co
        layers.append(dict(pad=pad, stride=stride, k=k, w=w, b=b, scale=F32(scale)))
    assert pos == len(data)
    return layers


def wrap32(a):
    return ((a + 2 ** 31) % 2 ** 32 - 2 ** 31).astype(np.int64)


def round_scale(s):
    s = F32(s)
    return int(np.trunc(F32(s + np.copysign(F32(0.49999997), s))))


def quant(v, s):
    t = (v.astype(F32) * F32(s)).astype(F32) + F32(0.499)
    t = t.astype(F32)
    out = np.where(t <= -32768, -32768, np.where(t >= 32767, 32767, np.trunc(t)))
    return out.astype(np.int16)


def scale_for(m):
    m = F32(m)
    if not (m > 0) or not np.isfinite(m):
        return F32(1)
    s = F32(F32(4096) / m)
    return s if np.isfinite(s) else F32(1)


class T16:
    """int16 tensor (H, W, C) with its float and integer scale."""

    def __init__(self, v, s, b):
        self.v, self.s, self.b = v, F32(s), b


class TF:
    """float tensor (H, W, C) with its recorded largest magnitude."""

    def __init__(self, v, m=None):
        self.v = v.astype(F32)
        self.m = F32(np.abs(self.v).max()) if m is None else F32(m)


def silu_table():
    t = np.empty(20000, F32)
    for i in range(20000):
        x = -10.0 + i / 1000.0
        v = x / (1.0 + libm.exp(-x))
        r = v * 1e6
        r = np.floor(r + 0.5) if r >= 0 else -np.floor(-r + 0.5)
        t[i] = F32(r / 1e6)
    return t


SILU = None


def silu(v):
    idx = np.trunc((v.astype(np.float64) + 10.0) * 1000.0)
    idx = np.clip(np.nan_to_num(idx), 0, 19999).astype(np.int64)
    out = SILU[idx]
    out = np.where(v < F32(-10), F32(0), out)
    out = np.where(~(v < F32(10)), v, out)
    return out.astype(F32)


def conv(x, L, act=True, first=False):
    w = L["w"]
    co = w.shape[0]
    if first:  # 3x3 stride-2 layer run as 1x1 over the 27 packed values (row, column, channel)
        wk = w.transpose(0, 2, 3, 1).reshape(co, 27)
        cols = x.v.astype(np.int64).reshape(-1, 27)
        H, W = x.v.shape[:2]
    else:
        k, s, p = L["k"], L["stride"], L["pad"]
        H0, W0, C = x.v.shape
        H, W = (H0 + 2 * p - k) // s + 1, (W0 + 2 * p - k) // s + 1
        xp = np.zeros((H0 + 2 * p, W0 + 2 * p, C), np.int64)
        xp[p:p + H0, p:p + W0] = x.v
        patches = [xp[r:r + s * H:s, c:c + s * W:s] for r in range(k) for c in range(k)]
        cols = np.stack(patches, 2).reshape(H * W, k * k * C)  # (r, c, channel)
        wk = w.transpose(0, 2, 3, 1).reshape(co, k * k * C)
    sums = wrap32(cols @ wk.T + wrap32(L["b"] * x.b)[None, :])
    scale = F32(x.s * L["scale"])
    r = F32(F32(1) / scale)
    v = (sums.astype(F32) * r).astype(F32).reshape(H, W, co)
    return TF(silu(v) if act else v)


def q(t):
    s = scale_for(t.m)
    return T16(quant(t.v, s), s, round_scale(s))


def cat16(ts):
    s = scale_for(max(t.m for t in ts))
    return T16(np.concatenate([quant(t.v, s) for t in ts], 2), s, round_scale(s))


def add(a, b):
    return TF((a.v + b.v).astype(F32))


def maxpool5(t):
    H, W, C = t.v.shape
    p = np.full((H + 4, W + 4, C), -32768, np.int32)
    p[2:2 + H, 2:2 + W] = t.v
    out = np.max(np.stack([p[r:r + H, c:c + W] for r in range(5) for c in range(5)]), 0)
    return T16(out.astype(np.int16), t.s, t.b)


def up2(t):
    H, W, _ = t.v.shape
    def idx(S, D):
        v = np.arange(D, dtype=F32) * F32(S - 1) / F32(D - 1)
        return np.clip(np.floor(v.astype(np.float64) + 0.5).astype(int), 0, S - 1)
    return TF(t.v[idx(H, 2 * H)][:, idx(W, 2 * W)], t.m)


class Checker:
    def __init__(self, folder):
        self.folder = folder
        self.steps = {}
        with open(os.path.join(folder, "index.txt")) as f:
            for line in f:
                name, kind, w, h, c, s, fn = line.split()
                self.steps.setdefault(name, []).append((kind, int(w), int(h), int(c), float.fromhex(s), fn))
        self.checked = 0

    def take(self, name):
        kind, w, h, c, s, fn = self.steps[name].pop(0)
        raw = np.fromfile(os.path.join(self.folder, fn), np.int16 if kind == "i16" else np.float32)
        shape = (h, w, c) if kind != "mat" else (c, h, w)
        return raw.reshape(shape), F32(s), kind

    def same(self, name, ours, scale=None):
        theirs, s, kind = self.take(name)
        if theirs.shape != ours.shape or theirs.tobytes() != np.ascontiguousarray(ours).tobytes():
            diff = np.abs(theirs.astype(np.float64) - ours.astype(np.float64)) if theirs.shape == ours.shape else None
            raise SystemExit("step %s differs: shape %s vs %s, largest difference %s, %s elements differ" % (
                name, theirs.shape, ours.shape, None if diff is None else diff.max(),
                None if diff is None else int((diff > 0).sum())))
        if scale is not None and F32(scale) != s:
            raise SystemExit("step %s: scale %r vs %r" % (name, float(s), float(scale)))
        self.checked += 1


def run(L, img, ck):
    H, W, _ = img.shape
    x = np.zeros((H + 2, W + 2, 3), np.int16)
    x[1:-1, 1:-1] = img
    ph, pw = (H + 1) // 2, (W + 1) // 2
    packed = np.stack([x[dy:dy + 2 * ph:2, dx:dx + 2 * pw:2] for dy in range(3) for dx in range(3)], 2)
    t = T16(packed.reshape(ph, pw, 27), 255.0, 255)
    ck.same("packed", t.v, 255.0)

    def C(i, inp, act=True):
        out = conv(inp, L[i], act, first=(i == 0))
        ck.same("conv%d" % i, out.v, out.m)
        return out

    def Q(name, f):
        o = q(f)
        ck.same(name, o.v, o.s)
        return o

    def CQ(f, i):
        return C(i, Q("in%d" % i, f))

    def bottleneck(f, a, sc):
        y = CQ(CQ(f, a), a + 1)
        if not sc:
            return y
        s = add(f, y)
        ck.same("add%d" % a, s.v, s.m)
        return s

    def c2f(x16, first, n, sc):
        ys = [C(first, x16), C(first + 1, x16)]
        for k in range(n):
            ys.append(bottleneck(ys[-1], first + 3 + 2 * k, sc))
        c = cat16(ys)
        ck.same("cat%d" % (first + 2), c.v, c.s)
        return C(first + 2, c)

    def cat(name, fs):
        c = cat16(fs)
        ck.same(name, c.v, c.s)
        return c

    f = C(0, t)
    f = CQ(f, 1)
    f = c2f(Q("in2", f), 2, 1, True)
    f = CQ(f, 7)
    P3 = c2f(Q("in8", f), 8, 2, True)
    f = CQ(P3, 15)
    P4 = c2f(Q("in16", f), 16, 2, True)
    f = CQ(P4, 23)
    f = c2f(Q("in24", f), 24, 1, True)
    t0 = C(29, Q("in29", f))
    p0 = Q("in29pool", t0)
    p1 = maxpool5(p0)
    p2 = maxpool5(p1)
    p3 = maxpool5(p2)
    c = T16(np.concatenate([p0.v, p1.v, p2.v, p3.v], 2), p0.s, p0.b)
    ck.same("cat30", c.v, c.s)
    S = C(30, c)
    N4 = c2f(cat("cat_up4", [up2(S), P4]), 31, 1, False)
    f = c2f(cat("cat_up3", [up2(N4), P3]), 36, 1, False)
    h0 = Q("head0", f)
    f = C(41, h0)
    f = c2f(cat("cat42", [f, N4]), 42, 1, False)
    h1 = Q("head1", f)
    f = C(47, h1)
    f = c2f(cat("cat48", [f, S]), 48, 1, False)
    h2 = Q("head2", f)

    def branch(h, first):
        a = C(first, h)
        b = CQ(a, first + 1)
        return C(first + 2, Q("in%d" % (first + 2), b), act=False)

    boxcls, kpts, sizes = [], [], []
    for l, h in enumerate((h0, h1, h2)):
        hh, ww = h.v.shape[:2]
        sizes.append((ww, hh))
        box = branch(h, 63 + 3 * l)
        cls = branch(h, 54 + 3 * l)
        j = np.concatenate([box.v, cls.v], 2)
        boxcls.append(j.reshape(hh * ww, 65).T)
        kp = branch(h, 72 + 3 * l)
        kpts.append(kp.v.reshape(hh * ww, 12).T)
    ax, ay, st = [], [], []
    for l, (ww, hh) in enumerate(sizes):
        yy, xx = np.meshgrid(np.arange(hh), np.arange(ww), indexing="ij")
        ax.append(xx.ravel().astype(F32) + F32(0.5))
        ay.append(yy.ravel().astype(F32) + F32(0.5))
        st.append(np.full(hh * ww, 8 * 2 ** l, F32))
    ax, ay, st = np.concatenate(ax), np.concatenate(ay), np.concatenate(st)
    N = ax.size
    Fm = np.concatenate(boxcls, 1).astype(F32)
    ck.same("F", Fm[None])
    D = Fm[:64].reshape(4, 16, N).transpose(1, 0, 2)
    e = expf(D)
    total = np.zeros((4, N), F32)
    for k in range(16):
        total = (total + e[k]).astype(F32)
    prob = (e / total[None]).astype(F32)
    ck.same("softmax", prob)
    bins = TF(prob.transpose(1, 2, 0))  # (4, N, 16): height 4, width N, channel = bin
    ck.same("bins", bins.v, bins.m)
    dist = conv(Q("in53", bins), L[53], act=False)
    ck.same("conv53", dist.v, dist.m)
    dv = dist.v[:, :, 0]  # (4, N)
    x1 = (np.stack([ax, ay]) - dv[:2]).astype(F32)
    x2 = (np.stack([ax, ay]) + dv[2:]).astype(F32)
    centre = ((x1 + x2).astype(F32) * F32(0.5)).astype(F32)
    size = (x2 - x1).astype(F32)
    box = (np.concatenate([centre, size]) * st[None]).astype(F32)
    ck.same("box", box[None])
    z = Fm[64:65]
    p = (F32(1) / (F32(1) + expf(-z))).astype(F32)
    det = np.concatenate([box, p])
    ck.same("detections", det[None])
    K = np.concatenate(kpts, 1).astype(F32)
    ck.same("K", K[None])
    X, Y, V = K[0::3], K[1::3], K[2::3]
    Xp = (((X * F32(2)).astype(F32) + (ax - F32(0.5))[None]).astype(F32) * st[None]).astype(F32)
    Yp = (((Y * F32(2)).astype(F32) + (ay - F32(0.5))[None]).astype(F32) * st[None]).astype(F32)
    Vp = (F32(1) / (F32(1) + expf(-V))).astype(F32)
    out = np.concatenate([det, Xp, Yp, Vp])
    ck.same("output", out[None])
    return out


def main():
    global SILU
    trace, table, work = sys.argv[1:4]
    fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
    L = read_table(table)
    SILU = silu_table()
    for name in ("heldout_000.jpg", "heldout_095.jpg"):
        folder = os.path.join(work, name.split(".")[0])
        os.makedirs(folder, exist_ok=True)
        subprocess.run([trace, name, folder], check=True, stdout=subprocess.DEVNULL)
        img = np.fromfile(os.path.join(folder, "image.rgb"), np.uint8).reshape(288, 512, 3)
        ck = Checker(folder)
        run(L, img, ck)
        left = sum(len(v) for v in ck.steps.values())
        if left:
            raise SystemExit("%d recorded steps not checked: %s" % (left, [k for k, v in ck.steps.items() if v]))
        print("%s: %d steps equal bit for bit" % (name, ck.checked))


if __name__ == "__main__":
    main()
