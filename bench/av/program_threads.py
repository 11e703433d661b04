#!/usr/bin/env python3
"""Per-window CPU of every thread of a process tree, and its peak resident set.

  program_threads.py sample ROOT LOG OUT
      Follows the log LOG while the process ROOT lives. At each "[drive] window <kind>
      <n> begin|end" line it writes one JSON line to OUT: the time, the mark, and for
      every process below ROOT (ROOT included) its command line, its CPU ticks (its own
      and its reaped children's), VmHWM and VmRSS, and every thread's name and CPU ticks.
      After a "begin" snapshot the processes' peak resident sets are reset
      (/proc/<pid>/clear_refs, 5), so the VmHWM of the "end" snapshot is the window's peak.

  program_threads.py windows OUT PROGRAM TAP
      One line per closed window of the program PROGRAM (its process and those below it;
      the X server and other processes beside it are apart):
        <kind> <n> <seconds> <tree ms> <born ms> <tap ms> <shared ms> <peak kB> <x ms> <born threads>
      tree ms: CPU of the program's processes in the window, reaped children included;
      born ms: CPU of the threads (and processes) that did not exist in the last preview
      window before it, i.e. those started for the recording or the push;
      tap ms: the rise of the threads the preview had whose names match the regular
      expression TAP, over their rate in the last preview window;
      shared ms: the rest (threads the preview had too, all of their CPU);
      peak kB: the sum of the processes' VmHWM in the window;
      born threads: "name:ms,..." of the born threads, largest first.

  program_threads.py shared OUT PROGRAM
      Per thread name, the CPU rate of the threads of that name that the last preview
      window before had, by window kind: "<name> <kind> <ms per s> ..." (where the
      shared ms go).

  program_threads.py edges OUT
      "<kind> <n> <begin ms> <end ms>" of each closed window (epoch ms).
"""
import json
import os
import re
import sys
import time

HZ = os.sysconf("SC_CLK_TCK")
MARK = re.compile(rb"\[drive\] window ([a-z]+) (\d+) (begin|end)")


def children_map():
    kids = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open(f"/proc/{d}/stat", "rb") as f:
                s = f.read()
        except OSError:
            continue
        rest = s[s.rfind(b")") + 2:].split()
        kids.setdefault(int(rest[1]), []).append(int(d))
    return kids


def tree(root):
    kids = children_map()
    out, todo = [], [root]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def stat_fields(path):
    with open(path, "rb") as f:
        s = f.read()
    name = s[s.find(b"(") + 1:s.rfind(b")")].decode(errors="replace")
    rest = s[s.rfind(b")") + 2:].split()
    # rest[11..14]: utime stime cutime cstime
    return name, [int(x) for x in rest[11:15]]


def status_kb(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def snapshot(root, mark):
    procs = {}
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            _, t = stat_fields(f"/proc/{pid}/stat")
            tasks = {}
            for tid in os.listdir(f"/proc/{pid}/task"):
                try:
                    name, tt = stat_fields(f"/proc/{pid}/task/{tid}/stat")
                except OSError:
                    continue
                tasks[tid] = [name, tt[0] + tt[1]]
        except OSError:
            continue
        procs[str(pid)] = {
            "cmd": cmd,
            "ppid": ppid_of(pid),
            "cpu": sum(t),
            "hwm": status_kb(pid, "VmHWM:"),
            "rss": status_kb(pid, "VmRSS:"),
            "tasks": tasks,
        }
    return {"t": int(time.time() * 1000), "mark": mark, "procs": procs}


def ppid_of(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            s = f.read()
        return int(s[s.rfind(b")") + 2:].split()[1])
    except OSError:
        return 0


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def sample(root, log, out):
    pos = 0
    with open(out, "w") as o:
        while alive(root):
            try:
                with open(log, "rb") as f:
                    f.seek(pos)
                    chunk = f.read()
            except OSError:
                chunk = b""
            cut = chunk.rfind(b"\n") + 1
            pos += cut
            for line in chunk[:cut].split(b"\n"):
                m = MARK.search(line)
                if not m:
                    continue
                mark = [m.group(1).decode(), int(m.group(2)), m.group(3).decode()]
                snap = snapshot(root, mark)
                o.write(json.dumps(snap) + "\n")
                o.flush()
                if mark[2] == "begin":
                    for pid in snap["procs"]:
                        try:
                            with open(f"/proc/{pid}/clear_refs", "w") as c:
                                c.write("5")
                        except OSError:
                            pass
            time.sleep(0.05)


def program_pids(snap, program):
    """The program's process and those below it, in a snapshot."""
    pids = {p for p, v in snap["procs"].items() if v["cmd"].startswith(program)}
    grew = True
    while grew:
        more = {p for p, v in snap["procs"].items() if str(v["ppid"]) in pids} - pids
        grew = bool(more)
        pids |= more
    return pids


def load(out):
    with open(out) as f:
        return [json.loads(line) for line in f if line.strip()]


def task_table(snap, pids):
    """(pid, tid) -> (name, ticks) of the processes pids."""
    return {(p, tid): (v[0], v[1]) for p in pids for tid, v in snap["procs"][p]["tasks"].items()}


def closed_windows(out):
    """(kind, n, begin snapshot, end snapshot) of each window that has both, in order."""
    begins = {}
    for s in load(out):
        kind, n, edge = s["mark"]
        if edge == "begin":
            begins[(kind, n)] = s
        elif (kind, n) in begins:
            yield kind, n, begins.pop((kind, n)), s


def windows(out, program, tap):
    tap = re.compile(tap)
    last_preview = None
    tap_rate = {}
    rows = []
    for kind, n, b, s in closed_windows(out):
        pids_b, pids_e = program_pids(b, program), program_pids(s, program)
        secs = (s["t"] - b["t"]) / 1000
        tree_ms = (sum(s["procs"][p]["cpu"] for p in pids_e) - sum(b["procs"][p]["cpu"] for p in pids_b & pids_e)) \
            * 1000 / HZ
        tb, te = task_table(b, pids_b), task_table(s, pids_e)
        known = last_preview if last_preview is not None else set(tb)
        born, shared, tapped, tap_ms = {}, 0.0, {}, 0.0
        for key, (name, ticks) in te.items():
            d = (ticks - tb.get(key, (name, 0))[1]) * 1000 / HZ
            if kind != "preview" and key not in known:
                born[name] = born.get(name, 0) + d
            elif tap.search(name):
                tapped[name] = tapped.get(name, 0) + d
            else:
                shared += d
        if kind != "preview":
            for name, d in tapped.items():
                rise = d - tap_rate.get(name, 0) * secs
                tap_ms += rise
                shared += d - rise
        else:
            shared += sum(tapped.values())
            tap_rate = {name: d / secs for name, d in tapped.items()}
        born_ms = sum(born.values())
        # A process started in the window and already reaped counts in its parent's cpu
        # (tree ms) only.
        peak = sum(s["procs"][p]["hwm"] for p in pids_e)
        x_ms = 0.0
        for p, v in s["procs"].items():
            if v["cmd"].startswith("Xvfb") and p in b["procs"]:
                x_ms += (v["cpu"] - b["procs"][p]["cpu"]) * 1000 / HZ
        names = ",".join(f"{k}:{v:.0f}" for k, v in sorted(born.items(), key=lambda kv: -kv[1]) if v >= 1) or "-"
        names = names.replace(" ", "_")
        rows.append(f"{kind} {n} {secs:.3f} {tree_ms:.0f} {born_ms:.0f} {tap_ms:.0f} {shared:.0f} {peak} {x_ms:.0f} {names}")
        if kind == "preview":
            last_preview = set(te)
    print("\n".join(rows))


def edges(out):
    for kind, n, b, s in closed_windows(out):
        print(kind, n, b["t"], s["t"])


def shared(out, program):
    known = None
    rate = {}
    for kind, n, b, s in closed_windows(out):
        secs = (s["t"] - b["t"]) / 1000
        tb = task_table(b, program_pids(b, program))
        te = task_table(s, program_pids(s, program))
        for key, (name, ticks) in te.items():
            if key not in tb or (kind != "preview" and (known is None or key not in known)):
                continue
            d = (ticks - tb[key][1]) * 1000 / HZ
            r = rate.setdefault(name, {}).setdefault(kind, [0.0, 0.0])
            r[0] += d
            r[1] += secs
        if kind == "preview":
            known = set(te)
    for name, kinds in sorted(rate.items(), key=lambda kv: -sum(v[0] for v in kv[1].values())):
        print(name.replace(" ", "_"), " ".join(f"{k} {v[0] / v[1]:.1f}" for k, v in kinds.items() if v[1] > 0))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "sample":
        sample(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif cmd == "windows":
        windows(sys.argv[2], sys.argv[3], sys.argv[4])
    elif cmd == "edges":
        edges(sys.argv[2])
    elif cmd == "shared":
        shared(sys.argv[2], sys.argv[3])
    else:
        sys.exit(f"unknown command {cmd}")
