import QtQuick
import "qrc:/qml/Theme"

// A short message near the bottom of the window.
Rectangle {
    id: toast
    property alias text: label.text
    property int showMs: 3000
    visible: false
    z: 1000
    radius: Theme.radius
    color: "#e6101014"
    border.color: Theme.border
    width: Math.min(label.implicitWidth + 40, (parent ? parent.width : 400) - 40)
    height: label.implicitHeight + 20
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 64

    Text {
        textFormat: Text.PlainText
        id: label
        objectName: "toastText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.width - 40)
        color: Theme.text
        font.pixelSize: Theme.fontSize
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    Timer {
        id: hide
        interval: toast.showMs
        onTriggered: toast.visible = false
    }
    function show(message) {
        text = message
        visible = true
        hide.restart()
    }
}
