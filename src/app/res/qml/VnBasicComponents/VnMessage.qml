import QtQuick
import "qrc:/qml/Theme"

// A warning message at the top of its parent; show(text) restarts its time.
Rectangle {
    id: message
    property alias text: label.text
    property int showMs: 3000
    visible: false
    z: 1000
    radius: Theme.radius
    color: "#f2302a1a"
    border.color: "#e6a23c"
    width: Math.min(row.implicitWidth + 40, (parent ? parent.width : 400) - 40)
    height: row.implicitHeight + 20
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.top: parent ? parent.top : undefined
    anchors.topMargin: 48

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            width: 20; height: 20; radius: 10
            color: "#e6a23c"
            anchors.verticalCenter: parent.verticalCenter
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "!"; color: "#1e1f24"; font.bold: true; font.pixelSize: 14 }
        }
        Text {
            textFormat: Text.PlainText
            id: label
            objectName: "vnMessageText"
            width: Math.min(implicitWidth, (message.parent ? message.parent.width : 400) - 110)
            color: Theme.text
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Timer {
        id: hide
        interval: message.showMs
        onTriggered: message.visible = false
    }
    function show(text) {
        message.text = text
        visible = true
        hide.restart()
    }
}
