"""Synthetic camera frames with zero to two whiteboards and their known corners."""
import cv2
import numpy as np


def background(rng, w, h):
    kind = rng.integers(4)
    if kind == 0:  # smooth texture
        small = rng.integers(0, 256, (rng.integers(3, 20), rng.integers(3, 30), 3)).astype(np.uint8)
        img = cv2.resize(small, (w, h), interpolation=cv2.INTER_CUBIC)
    elif kind == 1:  # gradient
        a, b = rng.integers(0, 256, 3), rng.integers(0, 256, 3)
        t = np.linspace(0, 1, w if rng.random() < 0.5 else h)
        g = (a[None] * (1 - t[:, None]) + b[None] * t[:, None]).astype(np.uint8)
        img = np.broadcast_to(g[None], (h, w, 3)) if g.shape[0] == w else np.broadcast_to(g[:, None], (h, w, 3))
        img = img.copy()
    elif kind == 2:  # fine noise texture
        img = cv2.GaussianBlur(rng.integers(0, 256, (h, w, 3)).astype(np.uint8), (0, 0), rng.uniform(0.5, 4))
    else:  # flat wall
        img = np.full((h, w, 3), rng.integers(30, 230, 3), np.uint8)
    img = img.astype(np.float32) * rng.uniform(0.4, 1.0)
    return np.clip(img, 0, 255).astype(np.uint8)


def clutter(rng, img, n):
    h, w = img.shape[:2]
    for _ in range(n):
        col = tuple(int(v) for v in rng.integers(0, 256, 3))
        k = rng.integers(4)
        if k == 0:
            p = rng.integers(0, [w, h], (2, 2))
            cv2.rectangle(img, tuple(map(int, p[0])), tuple(map(int, p[1])), col, -1 if rng.random() < 0.6 else 2)
        elif k == 1:
            cv2.circle(img, tuple(map(int, rng.integers(0, [w, h]))), int(rng.integers(5, 60)), col, -1)
        elif k == 2:
            p = rng.integers(0, [w, h], (2, 2))
            cv2.line(img, tuple(map(int, p[0])), tuple(map(int, p[1])), col, int(rng.integers(1, 8)))
        else:  # a person-ish blob or a desk
            pts = rng.integers(0, [w, h], (rng.integers(3, 7), 2)).astype(np.int32)
            cv2.fillConvexPoly(img, cv2.convexHull(pts), col)


def board_quad(rng, w, h):
    """Corners TL, TR, BR, BL of a board seen under a random perspective, all inside the frame."""
    for _ in range(100):
        bw = rng.uniform(0.25, 0.95) * w
        bh = bw * rng.uniform(0.35, 0.8)
        if bh > 0.95 * h:
            continue
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        ang = np.deg2rad(rng.normal(0, 6))
        rect = np.array([[-bw / 2, -bh / 2], [bw / 2, -bh / 2], [bw / 2, bh / 2], [-bw / 2, bh / 2]])
        # perspective: shrink one side
        k = rng.uniform(-0.25, 0.25)
        rect[0, 1] *= 1 - k; rect[3, 1] *= 1 - k; rect[1, 1] *= 1 + k; rect[2, 1] *= 1 + k
        kv = rng.uniform(-0.15, 0.15)
        rect[0, 0] *= 1 - kv; rect[1, 0] *= 1 - kv; rect[2, 0] *= 1 + kv; rect[3, 0] *= 1 + kv
        rect += rng.normal(0, 0.02 * bw, rect.shape)
        c, s = np.cos(ang), np.sin(ang)
        q = rect @ np.array([[c, s], [-s, c]]) + [cx, cy]
        if q[:, 0].min() >= 2 and q[:, 1].min() >= 2 and q[:, 0].max() <= w - 3 and q[:, 1].max() <= h - 3:
            return q.astype(np.float32)
    return None


def draw_board(rng, img, q):
    h, w = img.shape[:2]
    bw, bh = 400, 250
    tone = rng.uniform(200, 255)
    board = np.full((bh, bw, 3), tone, np.float32) * rng.uniform(0.92, 1.0, 3)
    for _ in range(rng.integers(0, 12)):  # writing
        p = rng.integers(20, [bw - 20, bh - 20], (2, 2))
        col = [(20, 20, 200), (200, 40, 20), (20, 20, 20), (20, 140, 20)][rng.integers(4)]
        cv2.line(board, tuple(map(int, p[0])), tuple(map(int, p[1])), col, int(rng.integers(1, 4)))
    if rng.random() < 0.6:  # frame
        fc = rng.uniform(90, 200)
        cv2.rectangle(board, (0, 0), (bw - 1, bh - 1), (fc, fc, fc), int(rng.integers(3, 9)))
    src = np.array([[0, 0], [bw, 0], [bw, bh], [0, bh]], np.float32)
    M = cv2.getPerspectiveTransform(src, q)
    warped = cv2.warpPerspective(board, M, (w, h), flags=cv2.INTER_LINEAR)
    mask = cv2.warpPerspective(np.ones((bh, bw), np.float32), M, (w, h), flags=cv2.INTER_LINEAR)[..., None]
    out = img.astype(np.float32) * (1 - mask) + warped * mask
    img[:] = np.clip(out, 0, 255).astype(np.uint8)


def render(rng, w=512, h=288, boards=None):
    img = background(rng, w, h)
    clutter(rng, img, int(rng.integers(0, 8)))
    n = boards if boards is not None else int(rng.choice([0, 1, 1, 1, 2], 1)[0])
    quads = []
    for _ in range(n):
        q = board_quad(rng, w, h)
        if q is None:
            continue
        if n == 2 and quads:
            a, b = quads[0], q
            if not (a[:, 0].max() < b[:, 0].min() or b[:, 0].max() < a[:, 0].min() or
                    a[:, 1].max() < b[:, 1].min() or b[:, 1].max() < a[:, 1].min()):
                continue
        draw_board(rng, img, q)
        quads.append(q)
    if rng.random() < 0.3:
        clutter(rng, img, int(rng.integers(1, 3)))  # occluders in front, small
    f = img.astype(np.float32)
    # lighting
    gx = np.linspace(rng.uniform(0.6, 1.2), rng.uniform(0.6, 1.2), w)[None, :, None]
    gy = np.linspace(rng.uniform(0.7, 1.1), rng.uniform(0.7, 1.1), h)[:, None, None]
    f = f * gx * gy * rng.uniform(0.9, 1.1, 3) + rng.uniform(-30, 30)
    if rng.random() < 0.5:
        f = cv2.GaussianBlur(f, (0, 0), rng.uniform(0.3, 1.6))
    f += rng.normal(0, rng.uniform(0, 10), f.shape)
    img = np.clip(f, 0, 255).astype(np.uint8)
    return img, quads
