# Sourced by the program benches. program_driver STEPS [MEMBERS] prints a QML driver for
# VN_QML_DRIVER: a 100 ms ticker over previewVM, recordVM and outputFlowVM whose body
# is STEPS (JavaScript using d.ticks, d.mark, d.phase and d.cameraReady, and MEMBERS,
# further QML properties and functions of d); the landscape tip of the output flow, should
# it still ask, is confirmed.
program_driver() {
  cat <<EOF_QML
import QtQuick
QtObject {
  id: d
  property int ticks: 0
  property int mark: -1
  property int phase: 0
  readonly property var item: previewVM.previewItemList.length > 0 ? previewVM.previewItemList[0] : null
  readonly property bool cameraReady: d.item !== null && d.item.deviceKey !== ''
${2:-}
  property var flow: Connections {
    target: outputFlowVM
    function onSigLandscapeTipsRequired() { outputFlowVM.confirmPendingAction() }
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      d.ticks++
$1
    }
  }
}
EOF_QML
}

# $1 and every process below it.
descendants() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1" 2>/dev/null); do descendants "$child"; done
}

# The process running the program $2 that $1 started (xvfb-run, itself started in the
# background), waited for up to 30 s. Other runs of the same program on the machine, a
# test suite's among them, are never taken for it.
started_by() {
  local runner=$1 path=$2 pid
  for _ in $(seq 300); do
    for pid in $(descendants "$runner"); do
      case "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" in "$path"*) echo "$pid"; return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# A private home in folder $1 for one run of the program, its recordings going to $1/rec.
# Its user has answered the landscape tip with "do not remind me again": the tip's modal
# dialog, opened by the output bar whoever confirms the start, would otherwise stay over
# the preview after the first recording and be drawn in every later frame.
program_home() {
  local dir=$1
  mkdir -p "$dir/home" "$dir/tmp" "$dir/config" "$dir/data/VANTREL STUDIO" "$dir/cache" "$dir/state" "$dir/rec"
  chmod 700 "$dir/tmp"
  printf '{"recordFilePath": "%s", "landscapeModeTips": true}' "$dir/rec" >"$dir/data/VANTREL STUDIO/globalSettingConfig.json"
}

# Starts the program $2 in the private home $1 with the scenario $3 and the QML driver
# $1/driver.qml, under its own xvfb-run, in the background ($! is the runner), its output
# in $1/out.log. Further arguments go before the program (a tracer).
program_start() {
  local dir=$1 program=$2 scenario=$3
  shift 3
  HOME="$dir/home" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/tmp" XDG_CONFIG_HOME="$dir/config" \
    XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" \
    VN_SIMULATE="$scenario" VN_QML_DRIVER="$dir/driver.qml" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@" "$program" >"$dir/out.log" 2>&1 &
}

# The x264 options the files $1 (ours) and $2 (the reference) were written with (x264
# stores them in the stream), where they differ: "key=ours|reference ...", or "none".
x264_options_differ() {
  x264_options() { [ -f "$1" ] && strings -n 16 "$1" | grep -m 1 -oE 'options: .*' | cut -d' ' -f2- | tr ' ' '\n' | LC_ALL=C sort -t= -k1,1; }
  LC_ALL=C join -a 1 -a 2 -t= -e - -o 0,1.2,2.2 <(x264_options "$1" || true) <(x264_options "$2" || true) |
    awk -F= '$2 != $3 { printf "%s=%s|%s ", $1, $2, $3; n++ } END { if (!n) print "none" }'
}

# A private nginx with the RTMP module on a free loopback port, recording every stream
# published to "live" into $1/live (one file per publication); sets rtmp_port and nginx_pid.
start_rtmp_server() {
  local dir=$1 module=/usr/lib/nginx/modules/ngx_rtmp_module.so
  mkdir -p "$dir/live"
  rtmp_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat >"$dir/nginx.conf" <<EOF_CONF
load_module $module;
daemon off;
master_process off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 64; }
rtmp { server { listen 127.0.0.1:$rtmp_port; max_message 64M;
  application live { live on; record all; record_path $dir/live; record_unique on; } } }
EOF_CONF
  taskset -c "$(taskset -pc $$ | sed 's/.*: //')" /usr/sbin/nginx -p "$dir" -e "$dir/error.log" -c "$dir/nginx.conf" &
  nginx_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$rtmp_port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "nginx did not listen on $rtmp_port" >&2
  cat "$dir/error.log" >&2
  return 1
}
