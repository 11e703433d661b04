import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// The frame of the account dialogs: a modal, centred panel with a title and a close
// button; the content goes into `body`.
Popup {
    id: dialog
    property string title
    default property alias body: content.data
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    height: Math.min(content.childrenRect.height + 88, (parent ? parent.height : 560) - 24)
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        radius: Theme.radius * 1.5
        color: Theme.surface
        border.color: Theme.border
    }

    Text {
        textFormat: Text.PlainText
        id: titleText
        x: 24
        y: 18
        text: dialog.title
        color: Theme.text
        font.pixelSize: Theme.titleSize
        font.bold: true
    }
    Text {
        textFormat: Text.PlainText
        objectName: "closeButton"
        anchors { right: parent.right; top: parent.top; margins: 14 }
        text: "✕"
        color: closeArea.containsMouse ? Theme.text : Theme.textDim
        font.pixelSize: Theme.titleSize
        MouseArea {
            id: closeArea
            anchors.fill: parent
            anchors.margins: -6
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: dialog.close()
        }
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: titleText.bottom; bottom: parent.bottom }
        anchors.margins: 24
        anchors.topMargin: 16
        contentHeight: content.childrenRect.height
        clip: true
        Item {
            id: content
            width: parent.width
        }
    }
}
