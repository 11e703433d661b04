# Sourced by the program benches. program_driver STEPS prints a QML driver for
# VN_QML_DRIVER: a 100 ms ticker over previewVM, recordVM and outputFlowVM whose body
# is STEPS (JavaScript using d.ticks, d.mark, d.phase and d.cameraReady); the
# landscape tip of the output flow is confirmed whenever it asks.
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
