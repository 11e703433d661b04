#!/usr/bin/python3
"""Trains the whiteboard keypoint network on synthetic frames and exports the int16 table,
the float ONNX network and a held-out set.

Run with Debian's python3 and python3-torch (CPU):
  /usr/bin/python3 train_whiteboard.py --out ../model --heldout ../../../../tests/libs/whiteboard/fixtures
With --int16-minutes the last minutes fine-tune the fused network as the int16 pass computes it (each stored
tensor rounded to 4096 levels, weights and biases at their table scale, SiLU from the table; gradients pass
straight through) and pull its corners and scores toward the float network's.
"""
import argparse
import copy
import json
import multiprocessing as mp
import os
import struct
import sys
import time

import cv2
import numpy as np
import torch
import torch.nn.functional as F

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402
import wbnet  # noqa: E402

W, H = 512, 288


def pool_init():
    cv2.setNumThreads(1)


def make_batch(args):
    seed, n = args
    rng = np.random.default_rng(seed)
    imgs, quads = [], []
    for _ in range(n):
        im, q = synth.render(rng, W, H)
        if rng.random() < 0.7:  # the held-out frames are stored as JPEG
            ok, enc = cv2.imencode(".jpg", im[:, :, ::-1], [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(80, 97))])
            im = cv2.imdecode(enc, cv2.IMREAD_COLOR)[:, :, ::-1]
        imgs.append(np.ascontiguousarray(im))
        quads.append(q)
    return np.stack(imgs), quads


def targets(quads, anchors, strides, n_levels):
    """Positive anchors per image: inside the board's box, near its centre, on the level its size picks."""
    N = anchors.shape[1]
    ax = (anchors[0] * strides).numpy()
    ay = (anchors[1] * strides).numpy()
    st = strides.numpy()
    gt_idx = np.full(N, -1)
    best_area = np.full(N, np.inf)
    for gi, q in enumerate(quads):
        x0, y0 = q[:, 0].min(), q[:, 1].min()
        x1, y1 = q[:, 0].max(), q[:, 1].max()
        size = max(x1 - x0, y1 - y0)
        lvl = 0 if size < 96 else (1 if size < 192 else 2)
        s = 8 * 2 ** lvl
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        r = 2.5 * s
        m = (st == s) & (ax > x0) & (ax < x1) & (ay > y0) & (ay < y1) & (np.abs(ax - cx) < r) & (np.abs(ay - cy) < r)
        cand = np.where(st == s)[0]
        m[cand[np.argmin((ax[cand] - cx) ** 2 + (ay[cand] - cy) ** 2)]] = True
        area = (x1 - x0) * (y1 - y0)
        sel = m & (area < best_area)
        gt_idx[sel] = gi
        best_area[sel] = area
    return gt_idx


def loss_fn(net, raw, quads_b, anchors, strides):
    box = torch.cat([v[0] for v in raw], 2)
    cls = torch.cat([v[1] for v in raw], 2)[:, 0]
    kpt = torch.cat([v[2] for v in raw], 2)
    B, _, N = box.shape
    cls_t = torch.zeros(B, N)
    l_box = l_dfl = l_kpt = l_vis = torch.zeros(())
    npos = 0
    for b in range(B):
        g = targets(quads_b[b], anchors, strides, 3)
        pos = np.where(g >= 0)[0]
        if len(pos) == 0:
            continue
        npos += len(pos)
        q = torch.tensor(np.stack([quads_b[b][i] for i in g[pos]]))  # P,4,2
        cls_t[b, pos] = 1.0
        s = strides[pos]
        a = anchors[:, pos].T * s[:, None]  # anchor px
        x0, y0 = q[:, :, 0].min(1).values, q[:, :, 1].min(1).values
        x1, y1 = q[:, :, 0].max(1).values, q[:, :, 1].max(1).values
        ltrb = torch.stack([a[:, 0] - x0, a[:, 1] - y0, x1 - a[:, 0], y1 - a[:, 1]], 1) / s[:, None]
        ltrb = ltrb.clamp(0, 14.99)
        logits = box[b][:, pos].T.reshape(-1, 4, 16)
        tl = ltrb.floor().long()
        wr = ltrb - tl
        lp = F.log_softmax(logits, 2)
        l_dfl = l_dfl - (lp.gather(2, tl[..., None])[..., 0] * (1 - wr) + lp.gather(2, (tl + 1)[..., None])[..., 0] * wr).sum()
        dist = (lp.exp() * torch.arange(16.0)).sum(2)
        l_box = l_box + (dist - ltrb).abs().sum()
        k = kpt[b][:, pos].T  # P,12
        X, Y, V = k[:, 0::3], k[:, 1::3], k[:, 2::3]
        an = anchors[:, pos].T
        px = (X * 2 + (an[:, 0:1] - 0.5)) * s[:, None]
        py = (Y * 2 + (an[:, 1:2] - 0.5)) * s[:, None]
        l_kpt = l_kpt + ((px - q[:, :, 0]).abs() + (py - q[:, :, 1]).abs()).sum() / 8.0
        l_vis = l_vis + F.binary_cross_entropy_with_logits(V, torch.ones_like(V), reduction="sum")
    npos = max(npos, 1)
    l_cls = F.binary_cross_entropy_with_logits(cls, cls_t, reduction="sum")
    total = (l_cls * 1.0 + l_dfl * 0.5 + l_box * 1.0 + l_kpt * 1.0 + l_vis * 0.1) / npos
    return total, {k: float(v) / npos for k, v in
                   (("cls", l_cls), ("dfl", l_dfl), ("box", l_box), ("kpt", l_kpt))}


def agreement_loss(raw, ref, anchors, strides):
    """How far the int16 pass's corners (pixels, per coordinate, /8 as in the corner loss) and scores (x10) lie
    from the float network's, at the positions decoding can keep (float score above 0.25); linear plus square."""
    cls = torch.cat([v[1] for v in raw], 2)[:, 0]
    kpt = torch.cat([v[2] for v in raw], 2)
    cls_f = torch.cat([v[1] for v in ref], 2)[:, 0]
    kpt_f = torch.cat([v[2] for v in ref], 2)
    p_f = torch.sigmoid(cls_f)
    keep = p_f > 0.25
    n = int(keep.sum())
    if n == 0:
        return torch.zeros(()), 0
    s = strides.reshape(1, 1, -1)
    d_xy = (torch.cat([kpt[:, 0::3], kpt[:, 1::3]], 1) - torch.cat([kpt_f[:, 0::3], kpt_f[:, 1::3]], 1)).abs() * 2 * s
    d_p = (torch.sigmoid(cls) - p_f).abs()
    per = (d_xy.sum(1) / 8.0 + 10.0 * d_p)[keep]
    return (per + per * per).sum() / n, n  # the square weighs the few far positions the bound is about


def read_table(path):
    """Float weights and biases per layer back from an exported table."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"VNWBTAB1"
    (count,) = struct.unpack_from("<i", data, 8)
    pos, out = 12, []
    for k, s, ci, co, _ in wbnet.layer_shapes()[:count]:
        scale = struct.unpack_from("<iiiiiifB", data, pos)[6]
        pos += 32
        n = co * ci * k * k
        w = np.frombuffer(data, "<i2", n, pos).reshape(co, ci, k, k) / scale
        pos += 2 * n
        b = np.frombuffer(data, "<i4", co, pos) / scale
        pos += 4 * co
        out.append((w, b))
    assert pos == len(data) and count == 81
    return out


@torch.no_grad()
def init_from_table(net, path, seed):
    """Loads fused weights and sets each batch norm so that, on training frames, it passes its input through
    unchanged: its scale and shift are the standard deviation and mean of its input."""
    for m, (w, b) in zip(net.L, read_table(path)):
        m.conv.weight.copy_(torch.from_numpy(w).float())
        m.conv.bias.copy_(torch.from_numpy(b).float())
        if isinstance(m.bn, torch.nn.BatchNorm2d):
            m.bn.running_mean.zero_()
            m.bn.running_var.fill_(1 - m.bn.eps)
            m.bn.weight.fill_(1)
            m.bn.bias.zero_()
    stats = {}

    def collect(i, y):
        y = y.transpose(0, 1).flatten(1).double()
        s = stats.setdefault(i, [0, 0, 0])
        s[0], s[1], s[2] = s[0] + y.sum(1), s[1] + (y * y).sum(1), s[2] + y.shape[1]

    hooks = [m.bn.register_forward_hook(lambda mod, inp, out, i=i: collect(i, inp[0]))
             for i, m in enumerate(net.L) if isinstance(m.bn, torch.nn.BatchNorm2d)]
    net.eval()
    imgs, _ = make_batch((seed * 100003 - 1, 32))
    net.raw(torch.from_numpy(imgs).permute(0, 3, 1, 2).float() / 255.0)
    for h in hooks:
        h.remove()
    for i, (s1, s2, n) in stats.items():
        bn = net.L[i].bn
        mean = (s1 / n).float()
        var = (s2 / n - (s1 / n) ** 2).clamp(min=0).float()
        bn.weight.copy_(torch.sqrt(var + bn.eps))
        bn.bias.copy_(mean)
        bn.running_mean.copy_(mean)
        bn.running_var.copy_(var)
    net.train()


@torch.no_grad()
def update_ema(ema, net, d):
    """Exponential average of the weights and the batch-norm statistics; the exported network."""
    for e, p in zip(ema.state_dict().values(), net.state_dict().values()):
        if e.dtype.is_floating_point:
            e.mul_(d).add_(p.detach(), alpha=1 - d)
        else:
            e.copy_(p)


def export_table(net, path):
    """Binary table: header, then per layer the record fields, int16 weights and int32 biases."""
    shapes = wbnet.layer_shapes()
    with open(path, "wb") as f:
        f.write(b"VNWBTAB1")
        f.write(struct.pack("<i", len(shapes)))
        for i, (k, s, ci, co, _) in enumerate(shapes):
            conv = net.L[i].conv
            w = conv.weight.detach().double().numpy()
            b = conv.bias.detach().double().numpy()
            if i == 53:
                scale = np.float32(4096.0 / 15.0)
                wq = np.round(np.arange(16) * 4096.0 / 15.0).astype(np.int16)
                bq = np.zeros(1, np.int32)
            else:
                scale = np.float32(4096.0 / np.abs(w).max())
                wq = np.round(w * float(scale)).astype(np.int16)
                bq = np.round(b * float(scale)).astype(np.int64)
                assert np.abs(bq).max() < 2 ** 31
                bq = bq.astype(np.int32)
            pad = 1 if k == 3 else 0
            f.write(struct.pack("<iiiiiifB3x", pad, s, k, ci, 1, co, float(scale), 0))
            f.write(wq.astype("<i2").tobytes())
            f.write(bq.astype("<i4").tobytes())


def export_onnx(net, path):
    ex = wbnet.Exported(net, H, W).eval()
    torch.onnx.export(ex, torch.zeros(1, 3, H, W), path, opset_version=12, input_names=["image"],
                      output_names=["output"])


def export_heldout(seed, folder, n_boards, n_empty):
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(seed)
    rows = []
    for i in range(n_boards + n_empty):
        im, q = synth.render(rng, W, H, boards=(1 + (i % 4 == 3)) if i < n_boards else 0)
        name = "heldout_%03d.jpg" % i
        cv2.imwrite(os.path.join(folder, name), im[:, :, ::-1], [cv2.IMWRITE_JPEG_QUALITY, 92])
        rows.append({"image": name, "boards": [qq.round(2).tolist() for qq in q]})
    with open(os.path.join(folder, "heldout.json"), "w") as f:
        json.dump({"seed": seed, "width": W, "height": H, "images": rows}, f, indent=0)
    write_heldout_text(folder)


def write_heldout_text(folder):
    """heldout.txt for the C++ tests: name, board count, then x0 y0 ... x3 y3 per board."""
    with open(os.path.join(folder, "heldout.json")) as f:
        rows = json.load(f)["images"]
    with open(os.path.join(folder, "heldout.txt"), "w") as f:
        for r in rows:
            vals = [r["image"], str(len(r["boards"]))]
            for q in r["boards"]:
                vals += ["%.2f" % v for pt in q for v in pt]
            f.write(" ".join(vals) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--heldout", required=True)
    ap.add_argument("--seed", type=int, default=20261219)
    ap.add_argument("--heldout-seed", type=int, default=777)
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--batch", type=int, default=16)
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--ema", type=float, default=0.999, help="decay of the exported weight average")
    ap.add_argument("--workers", type=int, default=4, help="processes rendering training frames")
    ap.add_argument("--init-table", help="start from the weights of an exported table instead of at random")
    ap.add_argument("--init-state", help="start from a saved float state (batch norms kept) instead of at random")
    ap.add_argument("--export-only", help="export from a saved float state instead of training")
    ap.add_argument("--int16-minutes", type=float, default=0,
                    help="last minutes of the run: fine-tune the fused network through the int16 pass's rounding")
    ap.add_argument("--int16-lr", type=float, default=5e-5,
                    help="peak learning rate of that phase, relative to each weight tensor's largest magnitude")
    ap.add_argument("--agree", type=float, default=1.0,
                    help="weight of the int16 pass's distance from the float network in that phase")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    torch.set_flush_denormal(True)
    print("start %s seed %d heldout seed %d" % (time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime()), args.seed,
                                                 args.heldout_seed), flush=True)
    net = wbnet.WhiteboardNet()
    if args.export_only:
        state = torch.load(args.export_only)
        if not any(".bn." in k for k in state):  # saved after the int16 phase: already fused
            net.fuse()
        net.load_state_dict(state)
        export_all(net, args.out)
        print("exported from %s" % args.export_only, flush=True)
        return
    export_heldout(args.heldout_seed, args.heldout, 90, 30)
    if args.init_state:
        net.load_state_dict(torch.load(args.init_state))
        print("initialised from %s" % args.init_state, flush=True)
    elif args.init_table:
        init_from_table(net, args.init_table, args.seed)
        print("initialised from %s" % args.init_table, flush=True)
    anchors, strides = wbnet.anchors_for(H, W)
    params = [p for p in net.parameters() if p.requires_grad]
    opt = torch.optim.AdamW(params, lr=args.lr, weight_decay=1e-4)
    ema = copy.deepcopy(net).eval()
    for p in ema.parameters():
        p.requires_grad_(False)
    t0 = time.time()
    budget = args.minutes * 60
    pool = mp.Pool(args.workers, initializer=pool_init)
    pending = [pool.apply_async(make_batch, ((args.seed * 100003 + i, args.batch),)) for i in range(8)]
    next_seed = 8
    it = 0
    net.train()
    float_budget = max(0.0, budget - args.int16_minutes * 60)
    int16_it = None  # first iteration of the int16 phase
    while True:
        imgs, quads = pending.pop(0).get()
        pending.append(pool.apply_async(make_batch, ((args.seed * 100003 + next_seed, args.batch),)))
        next_seed += 1
        elapsed = time.time() - t0
        if elapsed >= budget:
            break
        if int16_it is None and elapsed >= float_budget:
            # From the averaged weights so far: fused, as exported, and run through the int16 rounding.
            net = copy.deepcopy(ema)
            net.fuse()
            net.set_int16(True)
            for p in net.parameters():
                p.requires_grad_(True)
            for p in net.L[53].parameters():
                p.requires_grad_(False)
            params = [p for p in net.parameters() if p.requires_grad]
            # Fused weights lost the batch norms' freedom of scale: steps relative to each tensor's range.
            opt = torch.optim.Adam([{"params": [p], "rel": float(p.detach().abs().max())} for p in params])
            ema = copy.deepcopy(net).eval()
            for p in ema.parameters():
                p.requires_grad_(False)
            int16_it = it
            print("int16 phase from iteration %d" % it, flush=True)
        if int16_it is None:
            frac = elapsed / max(float_budget, 1e-9)
            warm = min(1.0, (it + 1) / 100)
            lr = args.lr * warm * (0.5 * (1 + np.cos(np.pi * min(frac, 1)))) + 2e-5
        else:
            frac = (elapsed - float_budget) / max(budget - float_budget, 1e-9)
            warm = min(1.0, (it - int16_it + 1) / 20)
            lr = args.int16_lr * warm * (0.5 * (1 + np.cos(np.pi * min(frac, 1)))) + args.int16_lr * 0.02
        for g in opt.param_groups:
            g["lr"] = lr * g.get("rel", 1.0)
        x = torch.from_numpy(imgs).permute(0, 3, 1, 2).float() / 255.0
        raw = net.raw(x)
        loss, parts = loss_fn(net, raw, quads, anchors, strides)
        if int16_it is not None:
            with torch.no_grad():
                net.set_int16(False)
                ref = net.raw(x)
                net.set_int16(True)
            agree, _ = agreement_loss(raw, ref, anchors, strides)
            loss = loss + args.agree * agree
            parts["agree"] = float(agree)
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(params, 10.0)
        opt.step()
        if int16_it is None:
            update_ema(ema, net, args.ema * (1 - np.exp(-(it + 1) / 500)))
        else:
            update_ema(ema, net, args.ema * (1 - np.exp(-(it - int16_it + 1) / 100)))
        if it % 10 == 0:
            print("it %d t %.0fs loss %.3f %s" % (it, time.time() - t0, float(loss),
                                                  " ".join("%s %.3f" % kv for kv in parts.items())), flush=True)
        it += 1
        if it % 200 == 0 and int16_it is None:
            torch.save(ema.state_dict(), os.path.join(args.out, "checkpoint_float.pt"))
            torch.save(ema.state_dict(), os.path.join(args.out, "checkpoint_float_%05d.pt" % it))
    pool.terminate()
    if int16_it is None:
        torch.save(ema.state_dict(), os.path.join(args.out, "final_float.pt"))
    else:
        ema.set_int16(False)
        torch.save(ema.state_dict(), os.path.join(args.out, "final_fused_float.pt"))
    print("end %s iterations %d" % (time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime()), it), flush=True)
    export_all(ema, args.out)


def export_all(net, out):
    net.eval()
    net.fuse()
    os.makedirs(out, exist_ok=True)
    export_table(net, os.path.join(out, "whiteboard_kpts_yolov8_s16.tbl"))
    export_onnx(net, os.path.join(out, "whiteboard_kpts_yolov8.onnx"))


if __name__ == "__main__":
    main()
