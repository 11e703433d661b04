import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// A modal notice with a title, a text and up to two buttons; `deviceKey` is the
// camera it is about. accepted()/rejected() tell which button was pressed.
Popup {
    id: dialog
    property string title: ""
    property string text: ""
    property string acceptText: qsTranslate("VANTRELSTUDIO", "OK")
    property string rejectText: ""
    property string deviceKey: ""
    signal accepted()
    signal rejected()
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 40)
    padding: 20
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.border
    }
    function openFor(key) {
        deviceKey = key
        open()
    }
    contentItem: Column {
        spacing: 14
        Text {
            textFormat: Text.PlainText
            width: dialog.availableWidth
            visible: dialog.title !== ""
            text: dialog.title
            color: Theme.text
            font.pixelSize: Theme.titleSize
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            objectName: dialog.objectName + "Text"
            textFormat: Text.PlainText
            width: dialog.availableWidth
            text: dialog.text
            color: Theme.textDim
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        // Both buttons at least 88 wide, as the dialog button boxes' are.
        Row {
            anchors.right: parent.right
            spacing: 10
            VnButton {
                objectName: dialog.objectName + "Reject"
                implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 88)
                visible: dialog.rejectText !== ""
                text: dialog.rejectText
                onClicked: { dialog.close(); dialog.rejected() }
            }
            VnButton {
                objectName: dialog.objectName + "Accept"
                implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 88)
                primary: true
                text: dialog.acceptText
                onClicked: { dialog.close(); dialog.accepted() }
            }
        }
    }
}
