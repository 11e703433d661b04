import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// Object tracking over the controlled camera's preview: draw a box or double-click a
// point to pick a target, the tracking frame with its close button, the notices and
// the first-use guide. While the camera focuses or meters on a chosen area, a click
// sends a 96-pixel square around it. Coordinates sent and received are normalised to
// this item.
Item {
    id: overlay
    objectName: "trackingOverlay"

    readonly property var vm: typeof ptzDeviceOptVM !== "undefined" ? ptzDeviceOptVM : null
    readonly property bool interaction: vm !== null && vm.vizaInteractionEnabled
    // The preview item's device information (its `previewInteractive`).
    property var avInfo: null
    // False while a page or panel lies over the preview: the guide waits until it is clear.
    property bool guideAllowed: true
    readonly property bool areaClicks: vm !== null && vm.spotMeteringActive && avInfo !== null
                                       && avInfo.previewInteractive === true
    readonly property int areaSide: 96
    // The last frame reported, normalised; width 0 when none.
    property rect frame: Qt.rect(0, 0, 0, 0)
    property point dragStart: Qt.point(0, 0)
    property bool dragging: false

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    function clamp01(v) { return Math.max(0, Math.min(1, v)) }
    // A square of `areaSide` pixels centred on the click, kept inside the preview.
    function sendArea(px, py) {
        if (width <= 0 || height <= 0)
            return
        var w = Math.min(areaSide, width), h = Math.min(areaSide, height)
        var x = Math.max(0, Math.min(width - w, px - w / 2))
        var y = Math.max(0, Math.min(height - h, py - h / 2))
        areaMark.x = x
        areaMark.y = y
        areaMark.width = w
        areaMark.height = h
        areaMark.shown = true
        vm.setFocusMeteringAreaFromUI(x / width, y / height, w / width, h / height, 0)
    }

    MouseArea {
        id: picker
        objectName: "trackingPicker"
        anchors.fill: parent
        // The area clip's editor takes the presses while it is open.
        enabled: (overlay.interaction || overlay.areaClicks) && !(overlay.avInfo && overlay.avInfo.areaClipSelecting)
        acceptedButtons: Qt.LeftButton
        onPressed: function(mouse) {
            overlay.dragStart = Qt.point(mouse.x, mouse.y)
            overlay.dragging = true
            selection.x = mouse.x
            selection.y = mouse.y
            selection.width = 0
            selection.height = 0
        }
        onPositionChanged: function(mouse) {
            if (!overlay.dragging)
                return
            var x = Math.max(0, Math.min(width, mouse.x)), y = Math.max(0, Math.min(height, mouse.y))
            selection.x = Math.min(x, overlay.dragStart.x)
            selection.y = Math.min(y, overlay.dragStart.y)
            selection.width = Math.abs(x - overlay.dragStart.x)
            selection.height = Math.abs(y - overlay.dragStart.y)
        }
        onReleased: function(mouse) {
            overlay.dragging = false
            var box = selection.width >= 8 && selection.height >= 8
            if (overlay.interaction && box && width > 0 && height > 0)
                overlay.vm.confirmVizaTrackTarget(selection.x / width, selection.y / height,
                                                  selection.width / width, selection.height / height, 0)
            else if (overlay.areaClicks && !box)
                overlay.sendArea(mouse.x, mouse.y)
            selection.width = 0
            selection.height = 0
        }
        onDoubleClicked: function(mouse) {
            if (overlay.interaction && width > 0 && height > 0)
                overlay.vm.confirmVizaTrackPoint(overlay.clamp01(mouse.x / width), overlay.clamp01(mouse.y / height), 0)
        }
    }

    // The last area clicked, while area clicks are taken.
    Rectangle {
        id: areaMark
        objectName: "focusAreaMark"
        property bool shown: false
        visible: shown && overlay.areaClicks
        color: "transparent"
        border.color: "#f5c542"
        border.width: 2
    }

    // The box being drawn.
    Rectangle {
        id: selection
        objectName: "trackingSelection"
        visible: overlay.dragging && width > 0
        color: "transparent"
        border.color: Theme.accent
        border.width: 2
    }

    // The tracking frame; the overlay clips a target outside the zoom window.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            id: frameBox
            objectName: "trackingFrame"
            visible: overlay.vm !== null && overlay.vm.vizaTrackingActive && overlay.frame.width > 0
            x: overlay.frame.x * overlay.width
            y: overlay.frame.y * overlay.height
            width: overlay.frame.width * overlay.width
            height: overlay.frame.height * overlay.height
            color: "transparent"
            border.width: 2
            border.color: overlay.vm && overlay.vm.vizaTrackingLost ? Theme.danger : "#36d07a"
            Rectangle {
                objectName: "trackingClose"
                width: 22
                height: 22
                radius: 11
                anchors { right: parent.right; top: parent.top; rightMargin: -11; topMargin: -11 }
                color: Theme.surfaceRaised
                border.color: Theme.border
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "×"
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: overlay.vm.exitVizaTracking()
                }
            }
        }
    }

    // While the target is lost: a lasting notice.
    Rectangle {
        objectName: "trackingLostNotice"
        visible: overlay.vm !== null && overlay.vm.vizaTrackingLost
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 16 }
        width: Math.min(lostText.implicitWidth + 32, overlay.width - 32)
        height: lostText.implicitHeight + 16
        radius: Theme.radius
        color: "#e6101014"
        Text {
            textFormat: Text.PlainText
            id: lostText
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: overlay.tr("TrackEverythingTargetLostTips")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }
    }

    // The first-use guide.
    Rectangle {
        objectName: "trackingGuide"
        visible: overlay.guideAllowed && overlay.vm !== null && overlay.vm.vizaGuideVisible
        anchors { left: parent.left; bottom: parent.bottom; margins: 16 }
        width: Math.min(320, overlay.width - 32)
        height: guideColumn.implicitHeight + 24
        radius: Theme.radius
        color: "#e6101014"
        border.color: Theme.border
        Column {
            id: guideColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 8
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: overlay.tr("TrackEverythingGuideTips")
                color: Theme.text
                font.pixelSize: Theme.fontSize
            }
            VnButton {
                objectName: "trackingGuideDismiss"
                text: overlay.tr("IKnow")
                onClicked: overlay.vm.dismissVizaGuide()
            }
        }
    }

    VnToast {
        id: toast
        objectName: "trackingToast"
        showMs: 3000
    }

    Connections {
        target: overlay.vm
        function onSigVizaTrackingResult(nx, ny, nw, nh, objId, conf) { overlay.frame = Qt.rect(nx, ny, nw, nh) }
        function onSigVizaTrackingResultInvalidated() { overlay.frame = Qt.rect(0, 0, 0, 0) }
        function onVizaTrackingActiveChanged() {
            if (!overlay.vm.vizaTrackingActive)
                overlay.frame = Qt.rect(0, 0, 0, 0)
        }
        function onSigVizaTrackingExited() { toast.show(overlay.tr("TrackEverythingLostExitTips")) }
        function onSigVizaTrackingFailed() { toast.show(overlay.tr("TrackEverythingFrameSizeFailedTips")) }
        function onSigVizaTrackTargetFailed() { toast.show(overlay.tr("TrackEverythingSelectTargetFailedTips")) }
        function onSigShowWeakNetworkToast() { toast.show(overlay.tr("NetworkPerfLagTip")) }
        function onSigShowElectricEnoughToast() { toast.show(overlay.tr("ElectricEnoughContent")) }
    }
}
