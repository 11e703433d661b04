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
