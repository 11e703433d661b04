import QtQuick
import QtQuick.Window

Window {
    id: root
    color: "#1e1f24"

    Text {
        anchors.centerIn: parent
        text: "VANTREL STUDIO"
        color: "#e8e8ec"
        font.pixelSize: 32
    }
}
