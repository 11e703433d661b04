"""Float model of the whiteboard keypoint network: 81 convolutions in table order."""
import torch
import torch.nn as nn
import torch.nn.functional as F

# (kernel, stride, in, out, activation) of the 81 layers in table order.
def layer_shapes():
    L = []
    def c(k, s, ci, co, act=True):
        L.append((k, s, ci, co, act))
    c(3, 2, 3, 16); c(3, 2, 16, 32)
    c(1, 1, 32, 16); c(1, 1, 32, 16); c(1, 1, 48, 32); c(3, 1, 16, 16); c(3, 1, 16, 16)
    c(3, 2, 32, 64)
    c(1, 1, 64, 32); c(1, 1, 64, 32); c(1, 1, 128, 64)
    for _ in range(4): c(3, 1, 32, 32)
    c(3, 2, 64, 128)
    c(1, 1, 128, 64); c(1, 1, 128, 64); c(1, 1, 256, 128)
    for _ in range(4): c(3, 1, 64, 64)
    c(3, 2, 128, 256)
    c(1, 1, 256, 128); c(1, 1, 256, 128); c(1, 1, 384, 256); c(3, 1, 128, 128); c(3, 1, 128, 128)
    c(1, 1, 256, 128); c(1, 1, 512, 256)
    c(1, 1, 384, 64); c(1, 1, 384, 64); c(1, 1, 192, 128); c(3, 1, 64, 64); c(3, 1, 64, 64)
    c(1, 1, 192, 32); c(1, 1, 192, 32); c(1, 1, 96, 64); c(3, 1, 32, 32); c(3, 1, 32, 32)
    c(3, 2, 64, 64)
    c(1, 1, 192, 64); c(1, 1, 192, 64); c(1, 1, 192, 128); c(3, 1, 64, 64); c(3, 1, 64, 64)
    c(3, 2, 128, 128)
    c(1, 1, 384, 128); c(1, 1, 384, 128); c(1, 1, 384, 256); c(3, 1, 128, 128); c(3, 1, 128, 128)
    c(1, 1, 16, 1, False)
    for co_last, mid in ((1, 64), (64, 64), (12, 16)):
        for ci in (64, 128, 256):
            c(3, 1, ci, mid); c(3, 1, mid, mid); c(1, 1, mid, co_last, False)
    assert len(L) == 81
    return L


def fake_quant(x):
    """x as the int16 pass stores it, per image: largest magnitude to 4096 levels, +0.499 truncated,
    saturated. The gradient passes straight through. The result carries its scale in `vn_scale`."""
    m = x.detach().abs().flatten(1).max(1).values
    s = torch.where(m > 0, 4096.0 / m.clamp(min=1e-30), torch.ones_like(m)).reshape(-1, 1, 1, 1)
    q = torch.trunc(x.detach() * s + 0.499).clamp(-32768, 32767) / s
    out = x + (q - x).detach()
    out.vn_scale = s
    return out


_SILU_GRID = None


def silu_table(v):
    """SiLU as the int16 pass looks it up: the value at the 0.001 step below, below -10 zero, from 10 on
    the input itself. The gradient is the exact SiLU's."""
    global _SILU_GRID
    if _SILU_GRID is None:
        x = torch.arange(20000, dtype=torch.float64) / 1000.0 - 10.0
        _SILU_GRID = (torch.round(x * torch.sigmoid(x) * 1e6) / 1e6).float()
    exact = F.silu(v)
    vd = v.detach()
    idx = torch.trunc((vd.double() + 10.0) * 1000.0).clamp(0, 19999).long()
    t = _SILU_GRID[idx]
    t = torch.where(vd < -10, torch.zeros_like(t), t)
    t = torch.where(vd >= 10, vd, t)
    return exact + (t - exact.detach()).detach()


class ConvLayer(nn.Module):
    def __init__(self, k, s, ci, co, act, bn):
        super().__init__()
        self.conv = nn.Conv2d(ci, co, k, s, k // 2, bias=True)
        self.bn = nn.BatchNorm2d(co) if bn else nn.Identity()
        self.act = nn.SiLU() if act else nn.Identity()
        self.quant = False

    def forward(self, x):
        if self.quant:
            return self.forward_int16(x)
        return self.act(self.bn(self.conv(x)))

    def forward_int16(self, x):
        """The int16 pass of a fused layer: weights and bias rounded at the layer's weight scale, the bias
        times the input's rounded integer scale, SiLU from the table."""
        assert isinstance(self.bn, nn.Identity), "fuse before the int16 pass"
        w, b = self.conv.weight, self.conv.bias
        sw = 4096.0 / w.detach().abs().max()
        wq = w + (torch.round(w.detach() * sw) / sw - w).detach()
        bq = b + (torch.round(b.detach() * sw) / sw - b).detach()
        y = F.conv2d(x, wq, None, self.conv.stride, self.conv.padding)
        s = getattr(x, "vn_scale", None)
        ratio = 1.0 if s is None else torch.floor(s + 0.5) / s
        y = y + bq.reshape(1, -1, 1, 1) * ratio
        return silu_table(y) if isinstance(self.act, nn.SiLU) else y

    def fuse(self):
        if isinstance(self.bn, nn.BatchNorm2d):
            bn = self.bn
            std = torch.sqrt(bn.running_var + bn.eps)
            w = self.conv.weight * (bn.weight / std).reshape(-1, 1, 1, 1)
            b = (self.conv.bias - bn.running_mean) * bn.weight / std + bn.bias
            self.conv.weight.data.copy_(w)
            self.conv.bias.data.copy_(b)
            self.bn = nn.Identity()


class WhiteboardNet(nn.Module):
    def __init__(self):
        super().__init__()
        layers = []
        for i, (k, s, ci, co, act) in enumerate(layer_shapes()):
            last_of_branch = i >= 54 and (i - 54) % 3 == 2
            layers.append(ConvLayer(k, s, ci, co, act, bn=act and i != 53 and not last_of_branch))
        self.L = nn.ModuleList(layers)
        dfl = self.L[53].conv
        dfl.weight.data.copy_(torch.arange(16, dtype=torch.float32).reshape(1, 16, 1, 1))
        dfl.bias.data.zero_()
        dfl.weight.requires_grad_(False)
        dfl.bias.requires_grad_(False)
        self.quant = False

    def fuse(self):
        for m in self.L:
            m.fuse()

    def set_int16(self, on):
        """Runs the fused network as the int16 pass computes it (fake quantisation) or in float."""
        self.quant = on
        for m in self.L:
            m.quant = on

    def q(self, x):
        """Where the int16 pass stores a tensor as int16."""
        return fake_quant(x) if self.quant else x

    def c(self, i, x):
        assert not self.quant or i == 0 or hasattr(x, "vn_scale"), "layer %d input not stored as int16" % i
        return self.L[i](x)

    def bottleneck(self, x, a, shortcut):
        y = self.c(a + 1, self.q(self.c(a, self.q(x))))
        return x + y if shortcut else y

    def c2f(self, x, first, n, shortcut):
        ys = [self.c(first, x), self.c(first + 1, x)]
        for k in range(n):
            ys.append(self.bottleneck(ys[-1], first + 3 + 2 * k, shortcut))
        return self.c(first + 2, self.q(torch.cat(ys, 1)))

    def branch(self, x, first):
        return self.c(first + 2, self.q(self.c(first + 1, self.q(self.c(first, x)))))

    def features(self, x):
        q = self.q
        x = self.c(1, q(self.c(0, x)))
        x = self.c2f(q(x), 2, 1, True)
        p3 = self.c2f(q(self.c(7, q(x))), 8, 2, True)
        p4 = self.c2f(q(self.c(15, q(p3))), 16, 2, True)
        x = self.c2f(q(self.c(23, q(p4))), 24, 1, True)
        t = q(self.c(29, q(x)))
        p1 = F.max_pool2d(t, 5, 1, 2)
        p2 = F.max_pool2d(p1, 5, 1, 2)
        p3b = F.max_pool2d(p2, 5, 1, 2)
        pooled = torch.cat([t, p1, p2, p3b], 1)
        if self.quant:  # pooling keeps the int16 values and their scale
            pooled.vn_scale = t.vn_scale
        s = self.c(30, pooled)
        up = lambda v: F.interpolate(v, scale_factor=2.0, mode="nearest")
        n4 = self.c2f(q(torch.cat([up(s), p4], 1)), 31, 1, False)
        h0 = q(self.c2f(q(torch.cat([up(n4), p3], 1)), 36, 1, False))
        h1 = q(self.c2f(q(torch.cat([self.c(41, h0), n4], 1)), 42, 1, False))
        h2 = q(self.c2f(q(torch.cat([self.c(47, h1), s], 1)), 48, 1, False))
        return [h0, h1, h2]

    def raw(self, x):
        """Per level: box logits (B,64,N_l), class logit (B,1,N_l), corner values (B,12,N_l)."""
        out = []
        for l, h in enumerate(self.features(x)):
            b = self.branch(h, 63 + 3 * l).flatten(2)
            c = self.branch(h, 54 + 3 * l).flatten(2)
            k = self.branch(h, 72 + 3 * l).flatten(2)
            out.append((b, c, k))
        return out


def anchors_for(h, w):
    pts, strides = [], []
    for l in range(3):
        s = 8 * 2 ** l
        hl, wl = h // s, w // s
        ys, xs = torch.meshgrid(torch.arange(hl, dtype=torch.float32), torch.arange(wl, dtype=torch.float32),
                                indexing="ij")
        pts.append(torch.stack([xs.flatten() + 0.5, ys.flatten() + 0.5], 0))
        strides.append(torch.full((hl * wl,), float(s)))
    return torch.cat(pts, 1), torch.cat(strides, 0)


def decode(net, box, cls, kpt, anchors, strides):
    """(B,64,N),(B,1,N),(B,12,N) with anchors (1,2,N), strides (1,1,N) -> (B,17,N) as the int16 pass
    lays it out. Constants are expanded to full shape (OpenCV 4.6 dnn broadcasts only some shapes)."""
    B, _, N = box.shape
    d = box.reshape(B, 4, 16, N).softmax(2)
    d = d.permute(0, 2, 1, 3).reshape(B, 16, 4, N)
    dist = net.L[53].conv(d).reshape(B, 4, N)
    lt, rb = dist[:, :2], dist[:, 2:]
    x1y1 = anchors - lt
    x2y2 = anchors + rb
    s4 = strides.expand(1, 4, N).contiguous()
    xywh = torch.cat([(x1y1 + x2y2) * 0.5, x2y2 - x1y1], 1) * s4
    prob = torch.sigmoid(cls)
    X, Y, V = kpt[:, 0::3], kpt[:, 1::3], kpt[:, 2::3]
    ax = (anchors[:, 0:1] - 0.5).expand(1, 4, N).contiguous()
    ay = (anchors[:, 1:2] - 0.5).expand(1, 4, N).contiguous()
    Xp = (X * 2.0 + ax) * s4
    Yp = (Y * 2.0 + ay) * s4
    return torch.cat([xywh, prob, Xp, Yp, torch.sigmoid(V)], 1)


class Exported(nn.Module):
    """Image (1,3,H,W) in 0..1 to the (1,17,N) output."""

    def __init__(self, net, h, w):
        super().__init__()
        self.net = net
        a, s = anchors_for(h, w)
        self.register_buffer("anchors", a.reshape(1, 2, -1))
        self.register_buffer("strides", s.reshape(1, 1, -1))

    def forward(self, x):
        lv = self.net.raw(x)
        box = torch.cat([v[0] for v in lv], 2)
        cls = torch.cat([v[1] for v in lv], 2)
        kpt = torch.cat([v[2] for v in lv], 2)
        return decode(self.net, box, cls, kpt, self.anchors, self.strides)
