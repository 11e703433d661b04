import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"

// The output bar: record (with its time), screenshot and virtual camera, the dialogs
// the output flow asks for and the notices of finished files and errors.
Rectangle {
    id: bar
    objectName: "outputBar"
    color: Theme.surface
    radius: Theme.radius
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 48

    property var record: recordVM
    property var vcam: vCameraVM
    property var flow: outputFlowVM
    signal liveRequested()

    function tr(key, english) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : english
    }
    function showNotice(text) { noticeText.text = text; notice.visible = true; noticeTimer.restart() }
    function fileNotice(key, english, path) {
        const cut = path.lastIndexOf("/")
        showNotice(tr(key, english) + " " + path.substring(cut + 1) + " — " + path.substring(0, cut))
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Button {
            objectName: "recordButton"
            text: bar.record.recording ? bar.tr("StopRecord", "Stop") + " " + bar.record.recordingDateTime
                                       : bar.tr("RecordButtonText", "Record")
            onClicked: bar.flow.toggleRecording()
        }
        Button { objectName: "screenshotButton"; text: bar.tr("Screenshot", "Screenshot"); onClicked: bar.record.canvasScreenshot() }
        Button {
            objectName: "vcamButton"
            text: bar.tr("VirtualCamera", "Virtual camera") + (bar.vcam.running ? " ●" : "")
            onClicked: bar.flow.toggleVcam()
        }
        Button { objectName: "liveButton"; text: bar.tr("LiveText", "Live"); onClicked: bar.liveRequested() }
    }

    Connections {
        target: bar.record
        function onSigRecordFpsLimitConfirmRequired() { fpsDialog.open() }
        function onRecordingChanged() { fpsDialog.close() }
        function onSigRecordFinish(path) { bar.fileNotice("RecordSaved", "Recording saved:", path) }
        function onSigCanvasScreenshotSaved(ok, path) { if (ok) bar.fileNotice("ScreenshotSaved", "Screenshot saved:", path) }
        function onSigRecordError(message) { bar.showNotice(message) }
    }
    Connections {
        target: bar.flow
        function onSigLandscapeTipsRequired() { tipsDialog.open() }
        function onSigVcamCloseConfirmRequired() { closeDialog.open() }
        function onSigVcamExtensionGuideRequired() { guideDialog.open() }
        function onSigVcamRestartRequired() { restartDialog.open() }
    }
    Connections {
        target: bar.vcam
        function onOpenRestartAppChanged(value) { if (value) { guideDialog.close(); restartDialog.open() } }
    }

    Dialog {
        id: fpsDialog
        objectName: "fpsLimitDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label { textFormat: Text.PlainText; text: bar.tr("RecordFpsLimit", "Recording supports up to 4K30FPS") }
        onAccepted: bar.record.confirmRecordFpsLimit()
        onRejected: bar.record.cancelRecordFpsLimit()
    }
    Dialog {
        id: tipsDialog
        objectName: "landscapeTipsDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // Kept until answered: a click beside it must not drop the start it waits for.
        closePolicy: Popup.CloseOnEscape
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            Label { textFormat: Text.PlainText; text: bar.tr("LandscapeModeText", "The initial aspect ratio is 16:9; it can be changed in the global settings.")
                    wrapMode: Text.WordWrap; Layout.preferredWidth: 360 }
            CheckBox { id: noRemind; objectName: "noRemindCheck"; text: bar.tr("NoRemind", "Do not remind me again") }
        }
        onAccepted: {
            if (noRemind.checked) {
                if (typeof cppGlobalViewModel !== "undefined" && cppGlobalViewModel)
                    cppGlobalViewModel.changeLandscapeModeTips(true)
            }
            bar.flow.confirmPendingAction()
        }
    }
    Dialog {
        id: closeDialog
        objectName: "vcamCloseDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label { textFormat: Text.PlainText; text: bar.tr("StopVirCameraText", "Are you sure you want to stop virtualizing this camera?") }
        onAccepted: bar.flow.confirmVcamClose()
    }
    Dialog {
        id: guideDialog
        objectName: "vcamGuideDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            Label { textFormat: Text.PlainText; text: bar.tr("VirtualCameraGuide", "Allow the camera extension of %1 (%2).").arg(Qt.application.name).arg(bar.vcam.vCameraName)
                    wrapMode: Text.WordWrap; Layout.preferredWidth: 360 }
            // A link: the accent colour, underlined, flush with the text above.
            Button {
                id: restartLink
                objectName: "guideRestartLink"
                flat: true
                leftPadding: 0
                text: bar.tr("RestartPC", "Restart")
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: restartLink.text
                    font.family: restartLink.font.family
                    font.pixelSize: restartLink.font.pixelSize
                    font.underline: true
                    color: Theme.accent
                }
                onClicked: bar.vcam.restartApp()
            }
        }
        onAccepted: bar.vcam.openVirtualCameraSystemSetting()
    }
    Dialog {
        id: restartDialog
        objectName: "vcamRestartDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: bar.tr("RestartPC", "Restart")
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label { textFormat: Text.PlainText; text: bar.tr("RestartPCContext", "Restart the application to use the virtual camera.") }
        onAccepted: bar.vcam.restartApp()
    }

    Rectangle {
        id: notice
        objectName: "outputNotice"
        visible: false
        anchors { bottom: parent.top; bottomMargin: 8; horizontalCenter: parent.horizontalCenter }
        width: noticeText.implicitWidth + 24
        height: noticeText.implicitHeight + 16
        radius: Theme.radius
        color: Theme.surfaceRaised
        Label { textFormat: Text.PlainText; id: noticeText; objectName: "outputNoticeText"; anchors.centerIn: parent; color: Theme.text }
        Timer { id: noticeTimer; interval: 4000; onTriggered: notice.visible = false }
    }
}
