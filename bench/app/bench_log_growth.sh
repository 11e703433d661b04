#!/usr/bin/env bash
# How much the real program's log grows under two floods from the network:
#   - a linked network camera (vn-devsim) that sends malformed control frames the whole time
#     (BENCH_RATE a second, default 300);
#   - BENCH_NTP time-service requests (default 10000), from 2000 loopback senders, sent at
#     the start of the flood.
# The program runs under Xvfb in a private network namespace (unshare -n, as root) and a
# private home, with no USB devices. A QML driver writes a mark line every 5 s: every mark of
# the flood must be in the log (the log kept its other lines).
# Prints the log's bytes when the flood starts and after SECONDS, the growth, the lines by
# place, the marks, the frames and datagrams sent; exit status 1 when the growth is 1 MB or
# more, a mark is missing or the log dropped lines.
#
# Usage: bench/app/bench_log_growth.sh [SECONDS]     (default 300)
# Environment: BUILD (default build/default), BENCH_OUT (folder for the logs, default a new
# temporary folder), BENCH_RATE, BENCH_NTP.
set -euo pipefail
cd "$(dirname "$0")/../.."

SECONDS_RUN=${1:-300}
BUILD=${BUILD:-build/default}
APP="$PWD/$BUILD/bin/vantrel-studio"
DEVSIM="$PWD/$BUILD/bin/vn-devsim"
RATE=${BENCH_RATE:-300}
NTP=${BENCH_NTP:-10000}
OUT=${BENCH_OUT:-$(mktemp -d /tmp/bench_log_growth.XXXXXX)}
. bench/app/program_bench_home.sh
vn_bench_check "vantrel_studio and vn_devsim" "$APP" "$DEVSIM"
vn_bench_make_home
cat >"$OUT/driver.qml" <<'QML'
import QtQuick
Timer { property int n: 0; interval: 5000; repeat: true; running: true
        onTriggered: { n += 1; console.info("[bench] mark " + n) } }
QML

# Runs inside the namespace: $1 out folder, $2 seconds, $3 rate, $4 datagrams, $5 app, $6 devsim.
cat >"$OUT/inside.sh" <<'INSIDE'
set -euo pipefail
out=$1 secs=$2 rate=$3 ntp=$4 app=$5 devsim=$6
logs="$HOME/.local/state/VANTREL STUDIO/Logs"
ip link set lo up
# The program's own log files, and every file of the log folder (the libraries' logs too).
log_bytes() {
  local main all
  main=$(find "$logs" -maxdepth 1 -type f -name 'VNSTUDIO_*.log' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  all=$(find -L "$logs" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  echo "$main $all"
}
"$devsim" --name "Bench Cam" --id BENCH-1 --malformed-frames "$rate" \
  --save-record "$HOME/.local/share/VANTREL STUDIO/wiressDeviceListConfig.json" >"$out/devsim.log" 2>&1 &
D=$!
until grep -qs "vn-devsim: ready" "$out/devsim.log"; do kill -0 $D; sleep 0.1; done
VN_NETCAM_LOOPBACK=1 VN_SIMULATE="$out/no-devices.json" VN_QML_DRIVER="$out/driver.qml" \
  "$app" >"$out/stdout.log" 2>&1 &
A=$!
trap 'kill $A $D 2>/dev/null || true' EXIT
# The flood starts with the link.
until grep -q "control link from" "$out/devsim.log"; do kill -0 $A; sleep 0.2; done
until grep -q "connStaChgSig deviceName and index: \"Bench Cam\".*to: 6" "$out/stdout.log"; do kill -0 $A; sleep 0.2; done
port=$(grep -o "localPort_: [0-9]*" "$out/stdout.log" | head -1 | awk '{print $2}')
before=$(log_bytes)
mkdir -p "$out/logs-before" "$out/logs-after"
cp "$logs"/VNSTUDIO_*.log "$out/logs-before/"
start=$(date +%s)
python3 - "$port" "$ntp" >"$out/ntp.txt" <<'PY'
import selectors, socket, struct, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
sel = selectors.DefaultSelector()
senders = []
for i in range(2000):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.%d.%d.%d" % (1 + i // 62500, (i // 250) % 250, 1 + i % 250), 0))
    s.setblocking(False)
    sel.register(s, selectors.EVENT_READ)
    senders.append(s)
answered = 0
def take(timeout):
    global answered
    for key, _ in sel.select(timeout):
        try:
            while key.fileobj.recv(64):
                answered += 1
        except BlockingIOError:
            pass
for n in range(count):
    senders[n % len(senders)].sendto(bytes(24) + struct.pack("<d", 1.0e9 + n), ("127.0.0.1", port))
    take(0.001)  # about 1000 a second: what a flood on a camera network can reach
# The last answers.
for _ in range(20):
    take(0.1)
print("time-service datagrams sent %d, answered %d" % (count, answered))
PY
left=$((secs - ($(date +%s) - start)))
[ "$left" -gt 0 ] && sleep "$left"
after=$(log_bytes)
cp "$logs"/VNSTUDIO_*.log "$out/logs-after/"
kill -TERM $A
wait $A || true
trap - EXIT
kill $D 2>/dev/null || true
wait $D 2>/dev/null || true
echo "$before $after" >"$out/bytes.txt"
INSIDE

vn_bench_enter_home
xvfb-run -a -s "-screen 0 1920x1080x24" unshare -n bash "$OUT/inside.sh" "$OUT" "$SECONDS_RUN" "$RATE" "$NTP" "$APP" "$DEVSIM"

python3 - "$OUT" "$SECONDS_RUN" <<'PY'
import pathlib, re, sys
out, secs = pathlib.Path(sys.argv[1]), int(sys.argv[2])
before, before_all, after, after_all = map(int, (out / "bytes.txt").read_text().split())
def text(folder):
    return "".join(p.read_text(errors="replace") for p in sorted((out / folder).iterdir()))
old, new = text("logs-before"), text("logs-after")
# The lines the flood period added (the folders hold the same files, grown).
added = new[len(old):] if new.startswith(old) else new
lines = [l for l in added.splitlines() if l]
place = re.compile(r"^\[[0-9:.]+\]((?:\[[^\]]*\])*?)\[\d+\](\[[^\]]+:\d+\]\[[^\]]*\])")
counts = {}
for l in lines:
    m = place.match(l)
    key = (m.group(1) + m.group(2)) if m else l[:60]
    counts[key] = counts.get(key, 0) + 1
marks = sorted(int(m) for m in re.findall(r"\[bench\] mark (\d+)", added))
want = list(range(marks[0], marks[-1] + 1)) if marks else []
dropped = re.findall(r"log queue full: (\d+) lines dropped", new)
frames = re.findall(r"vn-devsim: (\d+) malformed frames sent", (out / "devsim.log").read_text())
growth = after - before
growth_all = after_all - before_all
print("log bytes when the flood started %d, after %d s %d: growth %d bytes (%.1f KB)"
      % (before, secs, after, growth, growth / 1024))
print("whole log folder: %d, then %d: growth %d bytes (%.1f KB)"
      % (before_all, after_all, growth_all, growth_all / 1024))
print("lines added %d; marks %d of %d expected (%s); dropped-lines reports %d"
      % (len(lines), len(marks), secs // 5, "none missing" if marks == want else "gaps", len(dropped)))
print("malformed frames sent: at least %s" % (frames[-1] if frames else "0"))
print((out / "ntp.txt").read_text().strip())
flood = ("vlinkLogCb", "logHeldBack", "NTP-SYNC", "VnNtpServer")
flood_bytes = sum(len(l.encode()) + 1 for l in lines if any(f in l for f in flood))
print("of which the link library's lines and the time service's: %d bytes (%.1f KB)" % (flood_bytes, flood_bytes / 1024))
print("lines by place (top 12):")
for k, v in sorted(counts.items(), key=lambda kv: -kv[1])[:12]:
    print("  %6d  %s" % (v, k))
ok = growth_all < 1024 * 1024 and marks == want and len(marks) >= secs // 5 - 2 and not dropped
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
