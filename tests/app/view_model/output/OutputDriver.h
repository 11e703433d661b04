// The QML driver the output program tests load into the program (see VnProgramRun.h).
#pragma once

#include <QString>
#include <QUrl>

namespace outputtest {

// What the driver does on every 100 ms tick is the test's body; the view models' signals are
// logged as "[drive]" lines, the landscape tips are confirmed as the dialog's OK does.
// "d.stopAsked" turns true once the test writes the file "stop" next to the driver.
inline QString driverText(const QString& folder, const QString& body)
{
    return QStringLiteral(
               "import QtQuick\n"
               "QtObject {\n"
               "  id: d\n"
               "  property int phase: 0\n"
               "  property int ticks: 0\n"
               "  property int mark: 0\n"
               "  property bool stopAsked: false\n"
               "  property string state: ''\n"
               "  readonly property var item: previewVM.previewItemList.length > 0 "
               "? previewVM.previewItemList[0] : null\n"
               "  readonly property bool cameraReady: d.item !== null && d.item.deviceKey !== ''\n"
               "  function card(name) {\n"
               "    for (var i = 0; i < liveVM.liveList.length; ++i)\n"
               "      if (liveVM.liveList[i].name === name) return i\n"
               "    return -1\n"
               "  }\n"
               "  function pollStop() {\n"
               "    var x = new XMLHttpRequest()\n"
               "    x.onreadystatechange = function() {\n"
               "      if (x.readyState === XMLHttpRequest.DONE && x.responseText.indexOf('stop') === 0) d.stopAsked = true\n"
               "    }\n"
               "    x.open('GET', '%1')\n"
               "    x.send()\n"
               "  }\n"
               "  property var flow: Connections {\n"
               "    target: outputFlowVM\n"
               "    function onSigLandscapeTipsRequired() { console.info('[drive] tips'); "
               "outputFlowVM.confirmPendingAction() }\n"
               "  }\n"
               "  property var rec: Connections {\n"
               "    target: recordVM\n"
               "    function onRecordingChanged(r) { console.info('[drive] recording', r) }\n"
               "    function onSigRecordFinish(p) { console.info('[drive] finished', p) }\n"
               "    function onSigRecordError(m) { console.info('[drive] record error', m) }\n"
               "    function onSigCanvasScreenshotSaved(ok, p) { console.info('[drive] shot', ok, p) }\n"
               "  }\n"
               "  property var live: Connections {\n"
               "    target: liveVM\n"
               "    function onSigLiveStartFailed() { console.info('[drive] live failed') }\n"
               "  }\n"
               "  property var ticker: Timer {\n"
               "    interval: 100; repeat: true; running: true\n"
               "    onTriggered: {\n"
               "      d.ticks++\n"
               "      if (!d.stopAsked && d.ticks % 5 === 0) d.pollStop()\n"
               "%2\n"
               "    }\n"
               "  }\n"
               "}\n")
        .arg(QUrl::fromLocalFile(folder + "/stop").toString(), body);
}

}  // namespace outputtest
