#!/usr/bin/python3
"""Gaps in a recorded test tone.

FFmpeg decodes the first audio stream to 48 kHz mono PCM; NumPy then looks for
  - runs of silence: quarter-millisecond blocks whose peak is below a tenth of the
    tone's median peak (a quarter period of the 1 kHz tone never peaks below 0.7);
  - breaks: jumps in the tone's phase (samples lost or repeated), found by mixing the
    tone down to 0 Hz and following its phase from one 1 ms block to the next;
  - timestamp discontinuities: ffprobe's packet times that leave a hole or overlap;
  - the tone's pitch per second against the nominal frequency, in ppm (a resampler
    steered against drift changes it by its correction).
A recording passes when no silence run and no timestamp discontinuity is longer than
--max-ms and the pitch stays within --max-ppm after --settle-s; breaks are listed and
fail it too (--allow-breaks to only report them).

  check_audio_continuity.py FILE [--format f32le --rate 48000 --channels 2]
  check_audio_continuity.py --self-test     (files with known faults made by FFmpeg)
"""
import argparse
import json
import subprocess
import sys

import numpy as np

RATE = 48000
BLOCK = RATE // 1000  # 1 ms


def audio_start(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=start_time",
                          "-of", "csv=p=0", path], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    try:
        return float(out)
    except ValueError:
        return 0.0


def decode(path, fmt, rate, channels):
    cmd = ["ffmpeg", "-v", "error", "-nostdin"]
    if fmt:
        cmd += ["-f", fmt, "-ar", str(rate), "-ac", str(channels)]
    # Audio that starts before zero (an edit list that hides an encoder's priming) is not
    # played: what is heard starts at zero on the file's own timeline.
    before_zero = not fmt and audio_start(path) < 0
    cmd += (["-copyts"] if before_zero else []) + ["-i", path, "-map", "0:a:0"]
    cmd += ["-af", "atrim=start=0"] if before_zero else []
    cmd += ["-ac", "1", "-ar", str(RATE), "-f", "f32le", "-"]
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    return np.frombuffer(out, dtype="<f4").astype(np.float64)


def packet_discontinuities(path, max_ms):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                          "packet=pts_time,duration_time", "-of", "json", path],
                         check=True, stdout=subprocess.PIPE).stdout
    packets = [p for p in json.loads(out).get("packets", []) if "pts_time" in p]
    found = []
    for prev, cur in zip(packets, packets[1:]):
        end = float(prev["pts_time"]) + float(prev.get("duration_time", 0))
        jump_ms = (float(cur["pts_time"]) - end) * 1000
        if abs(jump_ms) > max_ms:
            found.append((float(cur["pts_time"]), jump_ms))
    return len(packets), found


def runs(mask):
    """(start, length) of each run of True."""
    if not mask.any():
        return []
    padded = np.concatenate(([False], mask, [False]))
    edges = np.flatnonzero(padded[1:] != padded[:-1])
    return list(zip(edges[0::2], edges[1::2] - edges[0::2]))


def analyse(x, tone_hz):
    blocks = len(x) // BLOCK
    x = x[: blocks * BLOCK]
    quarters = np.abs(x).reshape(blocks * 4, BLOCK // 4).max(axis=1)
    level = float(np.median(quarters))
    silence = [(s / 4, n / 4) for s, n in runs(quarters < 0.1 * level)]
    silent = (quarters < 0.1 * level).reshape(blocks, 4).any(axis=1)

    # Phase of the tone per block, mixed down by the nominal frequency.
    t = np.arange(len(x)) / RATE
    base = (x * np.exp(-2j * np.pi * tone_hz * t)).reshape(blocks, BLOCK).mean(axis=1)
    phase = np.unwrap(np.angle(base))
    step = np.diff(phase)  # rad per ms: 2*pi*offset/1000
    # The steady step follows the pitch; a break is a step far from its neighbours'.
    kernel = 51
    pad = np.pad(step, kernel // 2, mode="edge")
    windows = np.lib.stride_tricks.sliding_window_view(pad, kernel)
    local = np.median(windows, axis=1)
    usable = ~(silent[1:] | silent[:-1])
    # Next to silence the phase is meaningless; so it is for a block or two beside it.
    near = np.convolve((~usable).astype(int), np.ones(5, dtype=int), mode="same") > 0
    dev = np.abs(step - local)
    # 0.2 rad: about 1.5 samples of the 1 kHz tone lost or repeated within a block.
    breaks = [int(i) + 1 for i in np.flatnonzero((dev > 0.2) & ~near)]

    # Pitch per second from the phase slope.
    pitch = []
    for sec in range(blocks // 1000):
        seg = slice(sec * 1000, (sec + 1) * 1000)
        ok = usable[seg] & ~near[seg]
        if ok.sum() < 500:
            pitch.append(None)
            continue
        rate = np.median(step[seg][ok])  # rad per ms
        offset_hz = rate * 1000 / (2 * np.pi)
        pitch.append(offset_hz / tone_hz * 1e6)
    return level, silence, breaks, pitch


def self_test():
    """FFmpeg makes 30 s AAC files of the tone with known faults; each must be judged so."""
    import os
    import tempfile
    tone = "sine=frequency={f}:sample_rate=48000:duration=30"
    cases = [
        ("clean", ["-f", "lavfi", "-i", tone.format(f=1000)], 0, 0, 0.0),
        ("hole of 25 ms", ["-f", "lavfi", "-i", tone.format(f=1000), "-af",
                           "aeval='if(between(t,12.0004,12.0254),0,val(0))':c=same,aformat=channel_layouts=mono"],
         1, 0, 0.0),
        ("hole of 15 ms", ["-f", "lavfi", "-i", tone.format(f=1000), "-af",
                           "aeval='if(between(t,12.0004,12.0154),0,val(0))':c=same,aformat=channel_layouts=mono"],
         0, 0, 0.0),
        ("7 samples lost", ["-filter_complex",
                            tone.format(f=1000) + ",atrim=end_sample=600000,asetpts=N/SR/TB[a];" + tone.format(f=1000) +
                            ",atrim=start_sample=600007,asetpts=N/SR/TB[b];[a][b]concat=v=0:a=1"], 0, 1, 0.0),
        ("700 ppm sharp", ["-f", "lavfi", "-i", tone.format(f=1000.7)], 0, 0, 700.0),
        # Fragmented as the recorder writes: its edit list hides the priming, unless the
        # moov is written before the first packet, when the priming is played.
        ("fragmented, priming hidden", ["-f", "lavfi", "-i", tone.format(f=1000), "-movflags",
                                        "frag_keyframe+empty_moov+delay_moov", "-frag_duration", "500000"], 0, 0, 0.0),
        ("fragmented, priming played", ["-f", "lavfi", "-i", tone.format(f=1000), "-movflags",
                                        "frag_keyframe+empty_moov", "-frag_duration", "500000"], 1, 0, 0.0),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, args, holes, nbreaks, ppm in cases:
            path = os.path.join(tmp, "case.mp4")
            subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y"] + args + ["-c:a", "aac", "-b:a", "128k", path],
                           check=True)
            _, silence, breaks, pitch = analyse(decode(path, None, 0, 0), 1000.0)
            got_holes = len([1 for _, n in silence if n > 20])
            mean = float(np.mean([p for p in pitch[10:] if p is not None]))
            good = got_holes == holes and len(breaks) == nbreaks and abs(mean - ppm) < 5
            failed += not good
            print(f"self-test {name}: {got_holes} silence runs over 20 ms, {len(breaks)} breaks, "
                  f"pitch {mean:+.1f} ppm: {'ok' if good else 'WRONG'}")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--format", help="raw input format (f32le, s16le) for a file without a header")
    ap.add_argument("--rate", type=int, default=48000)
    ap.add_argument("--channels", type=int, default=2)
    ap.add_argument("--tone-hz", type=float, default=1000.0)
    ap.add_argument("--max-ms", type=float, default=20.0)
    ap.add_argument("--max-ppm", type=float, default=500.0)
    ap.add_argument("--settle-s", type=float, default=10.0)
    ap.add_argument("--skip-s", type=float, default=0.0, help="seconds at the start left out (a client's start-up)")
    ap.add_argument("--allow-breaks", action="store_true")
    ap.add_argument("--label", default="")
    a = ap.parse_args()

    x = decode(a.file, a.format, a.rate, a.channels)
    x = x[int(a.skip_s * RATE):]
    label = a.label or a.file
    if len(x) < RATE:
        print(f"{label}: {len(x) / RATE:.2f} s of audio, too short")
        return 1
    level, silence, breaks, pitch = analyse(x, a.tone_hz)
    long_silence = [(s, n) for s, n in silence if n > a.max_ms]
    jumps = []
    packets = 0
    if not a.format:
        packets, jumps = packet_discontinuities(a.file, a.max_ms)
    settled = [p for i, p in enumerate(pitch) if i >= a.settle_s and p is not None]
    worst = max(settled, key=abs) if settled else None

    print(f"{label}: {len(x) / RATE:.1f} s of audio, tone peak {level:.4f}")
    print(f"  silence runs: {len(silence)} in all, longest {max((n for _, n in silence), default=0):g} ms, "
          f"{len(long_silence)} over {a.max_ms:g} ms")
    for s, n in long_silence[:20]:
        print(f"    at {(s + a.skip_s * 1000) / 1000:.3f} s: {n:g} ms")
    print(f"  breaks (phase jumps): {len(breaks)}")
    for b in breaks[:20]:
        print(f"    at {(b + a.skip_s * 1000) / 1000:.3f} s")
    if not a.format:
        print(f"  packet timestamps: {packets} packets, {len(jumps)} discontinuities over {a.max_ms:g} ms")
        for at, ms in jumps[:20]:
            print(f"    at {at:.3f} s: {ms:+.1f} ms")
    if settled:
        arr = np.array(settled)
        print(f"  pitch after {a.settle_s:g} s: mean {arr.mean():+.1f} ppm, min {arr.min():+.1f}, max {arr.max():+.1f}, "
              f"{int((np.abs(arr) > a.max_ppm).sum())} of {len(arr)} seconds beyond ±{a.max_ppm:g} ppm")
    if level < 1e-3:
        print("  no tone at all")
    ok = level >= 1e-3 and not long_silence and not jumps and (a.allow_breaks or not breaks)
    ok = ok and worst is not None and abs(worst) <= a.max_ppm
    print(f"  verdict: {'ok' if ok else 'FAIL'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
