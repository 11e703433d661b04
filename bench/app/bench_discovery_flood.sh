#!/usr/bin/env bash
# What a flood of forged discovery answers costs the real program in log and memory.
# The program runs under Xvfb in a private network namespace (unshare -n, as root) and a
# private home, with no devices; a QML driver starts a network scan every 6 s (the device
# page's search kept running): three to warm up, with 20 cameras found (what the first
# scans and found cameras of a run allocate once), then eleven with the flood. discovery_forger answers the probes with
# BENCH_ANSWERS invented cameras (default 40000; a few make the run without a flood to
# compare with), each id used once, spread over BENCH_SECONDS (default 60) from its first
# probe.
# Prints the log's bytes and the program's resident memory at the start of the flood, the
# peak, and after the scans, the CPU time of the program and of its GUI thread (which
# reads and decodes the answers) over that time (25 s after the last answer, once every discovery socket is
# released), the answers sent and those the scans' summary lines counted; exit status 1
# when the log grew more than 1 MB or the memory after the scans is more than 2 MB above
# the start.
#
# Usage: bench/app/bench_discovery_flood.sh
# Environment: BUILD (default build/default), APP (the program, default BUILD's),
# BENCH_OUT (folder for the logs, default a new temporary folder), BENCH_ANSWERS,
# BENCH_SECONDS.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD=${BUILD:-build/default}
APP=${APP:-"$PWD/$BUILD/bin/vantrel-studio"}
FORGER="$PWD/$BUILD/bench/bin/discovery_forger"
ANSWERS=${BENCH_ANSWERS:-40000}
SECS=${BENCH_SECONDS:-60}
OUT=${BENCH_OUT:-$(mktemp -d /tmp/bench_discovery_flood.XXXXXX)}
. bench/app/program_bench_home.sh
vn_bench_check "vantrel_studio and discovery_forger" "$APP" "$FORGER"
vn_bench_make_home
cat >"$OUT/driver.qml" <<'QML'
import QtQuick
Timer { property int n: 0; interval: 6000; repeat: true; running: true
        onTriggered: {
            n += 1
            if (n == 1) return
            if (n == 5) console.info("[bench] warm")
            if (n > 15) { running = false; console.info("[bench] scans done"); return }
            wirelessDeviceModel.scanNetDevice()
        } }
QML

# Runs inside the namespace: $1 out folder, $2 answers, $3 seconds, $4 app, $5 forger.
cat >"$OUT/inside.sh" <<'INSIDE'
set -euo pipefail
out=$1 answers=$2 secs=$3 app=$4 forger=$5
logs="$HOME/.local/state/VANTREL STUDIO/Logs"
ip link set lo up
log_bytes() { find -L "$logs" -type f -printf '%s\n' 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "$1"; }
# A few cameras found while warming up: the first found camera's page items are made once.
"$forger" --count 20 --seconds 10 --prefix WARM >"$out/warm.log" 2>&1 &
W=$!
until grep -qs "forger: ready" "$out/warm.log"; do kill -0 $W; sleep 0.1; done
VN_NETCAM_LOOPBACK=1 VN_SIMULATE="$out/no-devices.json" VN_QML_DRIVER="$out/driver.qml" \
  "$app" >"$out/stdout.log" 2>&1 &
A=$!
trap 'kill $A $W 2>/dev/null || true' EXIT
until grep -q "\[bench\] warm" "$out/stdout.log"; do kill -0 $A; sleep 0.2; done
wait $W
start_log=$(log_bytes)
start_rss=$(rss_kb $A)
start_cpu=$(cpu_ticks /proc/$A/stat)
start_gui=$(cpu_ticks /proc/$A/task/$A/stat)
"$forger" --count "$answers" --seconds "$secs" >"$out/forger.log" 2>&1 &
F=$!
trap 'kill $A $F 2>/dev/null || true' EXIT
until grep -qs "forger: ready" "$out/forger.log"; do kill -0 $F; sleep 0.1; done
# Memory every half second until the flood is over.
peak=$start_rss
t0=$(date +%s)
sample() {
  r=$(rss_kb $A); [ "$r" -gt "$peak" ] && peak=$r
  echo "$(($(date +%s) - t0)) $r $(log_bytes)" >>"$out/samples.txt"
  sleep 0.5
}
while kill -0 $F 2>/dev/null; do sample; done
wait $F || true
end=$(date +%s)
while [ $(($(date +%s) - end)) -lt 25 ]; do sample; done
after_rss=$(rss_kb $A)
after_log=$(log_bytes)
cpu=$(($(cpu_ticks /proc/$A/stat) - start_cpu))
gui=$(($(cpu_ticks /proc/$A/task/$A/stat) - start_gui))
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$A/status")
kill -TERM $A
wait $A || true
trap - EXIT
echo "$start_log $after_log $start_rss $peak $after_rss $hwm $cpu $gui $(getconf CLK_TCK)" >"$out/figures.txt"
INSIDE

vn_bench_enter_home
xvfb-run -a -s "-screen 0 1920x1080x24" unshare -n bash "$OUT/inside.sh" "$OUT" "$ANSWERS" "$SECS" "$APP" "$FORGER"

python3 - "$OUT" <<'PY'
import pathlib, re, sys
out = pathlib.Path(sys.argv[1])
start_log, after_log, start_rss, peak, after_rss, hwm, cpu, gui, hz = map(int, (out / "figures.txt").read_text().split())
forger = (out / "forger.log").read_text()
sent = re.findall(r"forger: (\d+) answers sent in ([\d.]+) s", forger)
logs = out / "home/.local/state/VANTREL STUDIO/Logs"
text = "".join(p.read_text(errors="replace") for p in sorted(logs.glob("VNSTUDIO_*.log")))
counted = [tuple(map(int, m)) for m in
           re.findall(r"discovery scan \d+: (\d+) answers, (\d+) new cameras \((\d+) not logged\)", text)]
growth = after_log - start_log
print("forged answers sent: %s in %s s" % sent[-1] if sent else "forged answers sent: unknown")
if counted:
    print("scan summaries: %d; answers counted %d, new cameras %d (%d not logged)"
          % (len(counted), sum(c[0] for c in counted), sum(c[1] for c in counted), sum(c[2] for c in counted)))
else:
    print("scan summaries: none; deviceAddedSig lines in the log: %d" % text.count("deviceAddedSig deviceName:"))
print("log folder bytes at start %d, after the scans %d: growth %d bytes (%.2f MB)"
      % (start_log, after_log, growth, growth / 1048576))
print("RSS at start %d kB, peak %d kB (VmHWM %d kB), after the scans %d kB: after - start %+d kB"
      % (start_rss, peak, hwm, after_rss, after_rss - start_rss))
print("CPU time from the start to after the scans: program %.1f s, its GUI thread %.1f s" % (cpu / hz, gui / hz))
# Every 10 s: seconds from the start, resident kB, log bytes.
rows, seen = [], set()
for line in (out / "samples.txt").read_text().split("\n"):
    if line and int(line.split()[0]) // 10 not in seen:
        seen.add(int(line.split()[0]) // 10)
        rows.append(line.split())
print("every 10 s (s, RSS kB, log bytes): " + "; ".join(" ".join(r) for r in rows))
ok = growth <= 1048576 and after_rss - start_rss <= 2048
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
