import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"

// Zoom of the controlled camera: the camera's own zoom while it has one and it works at
// the current format, the lens buttons where its zoom only switches lenses, else the
// canvas's digital zoom.
Rectangle {
    id: panel
    objectName: "zoomPanel"

    property var previewItem: null
    readonly property var info: previewItem ? previewItem.avDeviceInfo : null
    readonly property var zoom: previewItem ? previewItem.zoom : null
    readonly property int mode: previewItem ? previewItem.deviceZoomMode : 0
    readonly property bool available: previewItem ? previewItem.deviceZoomAvailable : false
    readonly property bool lensOnly: previewItem ? previewItem.deviceZoomLensSwitchOnly : false
    readonly property bool hasRange: zoom !== null && zoom.max > zoom.min

    // Away while the area clip is chosen: its corners may lie where the panel is.
    visible: previewItem !== null && info !== null && previewItem.deviceKey !== "" && !info.areaClipSelecting
    width: 260
    height: content.implicitHeight + 16
    radius: 6
    color: "#cc1e1f24"

    ColumnLayout {
        id: content
        anchors { fill: parent; margins: 8 }
        spacing: 6

        // The camera's zoom, as a position between its bounds.
        Slider {
            id: deviceSlider
            objectName: "deviceZoomSlider"
            Layout.fillWidth: true
            visible: panel.mode !== 0 && panel.available && !panel.lensOnly
            enabled: panel.hasRange
            from: 0
            to: 1
            // Follows the camera's reports except while the user drags.
            Binding on value {
                when: !deviceSlider.pressed
                value: panel.hasRange ? (panel.zoom.val - panel.zoom.min) / (panel.zoom.max - panel.zoom.min) : 0
            }
            onMoved: panel.previewItem.deviceZoomChanged(value)
        }

        Label {
            textFormat: Text.PlainText
            objectName: "deviceZoomUnavailable"
            Layout.fillWidth: true
            visible: panel.mode !== 0 && !panel.available && !panel.lensOnly
            wrapMode: Text.WordWrap
            text: qsTranslate("VANTRELSTUDIO", "DeviceZoomUnavailable")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }

        RowLayout {
            objectName: "lensButtons"
            Layout.fillWidth: true
            visible: panel.mode !== 0 && panel.lensOnly
            spacing: 8
            Button {
                objectName: "lensWideButton"
                Layout.fillWidth: true
                text: qsTranslate("VANTRELSTUDIO", "DeviceZoomWide")
                checkable: true
                checked: panel.info !== null && panel.info.lensSelect !== 1
                onClicked: panel.previewItem.deviceZoomChanged(0)
            }
            Button {
                objectName: "lensNearButton"
                Layout.fillWidth: true
                text: qsTranslate("VANTRELSTUDIO", "DeviceZoomNear")
                checkable: true
                checked: panel.info !== null && panel.info.lensSelect === 1
                onClicked: panel.previewItem.deviceZoomChanged(1)
            }
        }

        // Without a camera zoom: the canvas's digital zoom.
        Slider {
            id: digitalSlider
            objectName: "digitalZoomSlider"
            Layout.fillWidth: true
            visible: panel.mode === 0
            from: 1
            to: 4
            Binding on value {
                when: !digitalSlider.pressed
                value: panel.info ? panel.info.softZoom : 1
            }
            onMoved: panel.info.softZoom = value
        }
    }
}
