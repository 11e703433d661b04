import QtQuick
import QtQuick.Window
import OBSModule 1.0

Window {
    id: root
    color: "#1e1f24"

    // The canvas, until the preview page exists.
    CanvasPreviewItem {
        objectName: "canvasPreview"
        anchors.fill: parent
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        text: "VANTREL STUDIO"
        color: "#e8e8ec"
        font.pixelSize: 32
    }
}
