import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// Over the controlled camera's preview: colour sampling while the colour-grading palette
// picks, and the hold-to-compare button while a grading is in effect.
Item {
    id: overlay
    objectName: "colorGradingPreviewOverlay"
    // The item whose pixels are sampled.
    property Item source: null
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }

    readonly property bool picking: colorGradingVM.colorPickState === 1
    property string notice: ""
    property bool comparing: false

    function hex2(v) { return (v < 16 ? "0" : "") + v.toString(16) }

    // Colour sampling: a click grabs the preview and reads the pixel under the cursor.
    MouseArea {
        objectName: "colorPickArea"
        anchors.fill: parent
        visible: overlay.picking
        cursorShape: Qt.CrossCursor
        hoverEnabled: true
        onClicked: function(mouse) {
            if (!overlay.source)
                return
            var px = Math.floor(mouse.x), py = Math.floor(mouse.y)
            overlay.source.grabToImage(function(result) {
                sampler.pending = Qt.point(px, py)
                sampler.grabUrl = result.url
                sampler.loadImage(result.url)
                // A grab is ready at once: no imageLoaded follows then.
                if (sampler.isImageLoaded(result.url))
                    sampler.requestPaint()
            }, Qt.size(overlay.width, overlay.height))
        }
    }
    Canvas {
        id: sampler
        width: overlay.width
        height: overlay.height
        visible: false
        property point pending
        property url grabUrl
        onImageLoaded: requestPaint()
        onPaint: {
            if (!isImageLoaded(grabUrl))
                return
            var ctx = getContext("2d")
            ctx.drawImage(grabUrl, 0, 0, width, height)
            var d = ctx.getImageData(pending.x, pending.y, 1, 1).data
            unloadImage(grabUrl)
            colorGradingVM.confirmPickedColor("#" + overlay.hex2(d[0]) + overlay.hex2(d[1]) + overlay.hex2(d[2]))
        }
    }
    Rectangle {
        visible: overlay.picking
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter; topMargin: 12 }
        width: pickText.implicitWidth + 24
        height: 30
        radius: 15
        color: "#cc1e1f24"
        Text {
            textFormat: Text.PlainText
            id: pickText
            anchors.centerIn: parent
            text: overlay.tr("ColorPick")
            color: Theme.text
            font.pixelSize: Theme.fontSize - 1
        }
    }

    // Hold-to-compare: a hold of 200 ms shows the ungraded picture until released.
    Rectangle {
        id: compareButton
        objectName: "holdToCompareButton"
        visible: colorGradingVM.simpleModuleActive && colorGradingVM.hasGradingEffect && !overlay.picking
        anchors { left: parent.left; bottom: parent.bottom; margins: 12 }
        width: compareText.implicitWidth + 28
        height: 34
        radius: 17
        color: compareMouse.pressed ? Theme.accent : "#cc34353c"
        border.color: Theme.border
        Text {
            textFormat: Text.PlainText
            id: compareText
            anchors.centerIn: parent
            text: overlay.tr("HoldToCompare")
            color: Theme.text
            font.pixelSize: Theme.fontSize - 1
        }
        Timer {
            id: holdTimer
            interval: 200
            onTriggered: {
                overlay.comparing = true
                colorGradingVM.beginCompare()
            }
        }
        MouseArea {
            id: compareMouse
            anchors.fill: parent
            onPressed: holdTimer.restart()
            onReleased: {
                if (holdTimer.running) {
                    holdTimer.stop()
                    overlay.notice = overlay.tr("HoldToCompareHint")
                    noticeTimer.restart()
                } else if (overlay.comparing) {
                    overlay.comparing = false
                    colorGradingVM.endCompare()
                }
            }
            onCanceled: {
                holdTimer.stop()
                if (overlay.comparing) {
                    overlay.comparing = false
                    colorGradingVM.endCompare()
                }
            }
        }
    }
    Timer {
        id: noticeTimer
        interval: 1500
        onTriggered: overlay.notice = ""
    }
    Connections {
        target: colorGradingVM
        function onCompareLoading(restoringDefault) {
            noticeTimer.stop()
            overlay.notice = overlay.tr(restoringDefault ? "HoldToCompareOriginal" : "HoldToCompareRestored")
        }
        function onCompareFinished(restoringDefault) {
            if (restoringDefault && overlay.comparing) {
                overlay.notice = overlay.tr("HoldToCompareOriginalView")
            } else {
                overlay.notice = ""
            }
        }
    }
    Rectangle {
        objectName: "compareNotice"
        visible: overlay.notice !== ""
        anchors { bottom: compareButton.top; left: parent.left; margins: 12 }
        width: noticeText.implicitWidth + 24
        height: 30
        radius: 15
        color: "#cc1e1f24"
        Text {
            textFormat: Text.PlainText
            id: noticeText
            anchors.centerIn: parent
            text: overlay.notice
            color: Theme.text
            font.pixelSize: Theme.fontSize - 1
        }
    }
}
