import QtQuick
import "qrc:/qml/Theme"

// One label and value line of a settings card; an empty value shows a dash. The icon
// shows only when its image loads; iconClicked() reports a click on it.
Item {
    id: row
    property string label: ""
    property string value: ""
    property string icon: ""
    // Room kept free at the right end for a control laid over the row.
    property int trailingInset: 0
    signal iconClicked()
    implicitHeight: 36
    implicitWidth: 320

    Text {
        textFormat: Text.PlainText
        id: labelText
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, parent.width * 0.45)
        text: row.label
        color: Theme.textDim
        font.pixelSize: Theme.fontSize
        elide: Text.ElideRight
    }
    Text {
        textFormat: Text.PlainText
        objectName: "optionValue"
        anchors { left: labelText.right; leftMargin: 12; right: iconImage.visible ? iconImage.left : parent.right
                  rightMargin: (iconImage.visible ? 8 : 0) + row.trailingInset; verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignRight
        text: row.value === "" ? "-" : row.value
        color: Theme.text
        font.pixelSize: Theme.fontSize
        elide: Text.ElideMiddle
    }
    Image {
        id: iconImage
        objectName: "optionIcon"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 18; height: 18
        sourceSize: Qt.size(18, 18)
        source: row.icon
        visible: status === Image.Ready
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: row.iconClicked()
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
        opacity: 0.5
    }
}
