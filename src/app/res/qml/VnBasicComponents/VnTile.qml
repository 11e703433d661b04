import QtQuick
import "qrc:/qml/Theme"

// A camera tile: picture (a placeholder when it does not load), name, badge, the
// selected frame and the offline look.
Rectangle {
    id: tile
    property string imageSource: ""
    property string placeholder: "qrc:/res2/data/image/icon/device_page/placeholder.svg"
    property string name: ""
    // A state line above the name (upgrade mode); empty hides it.
    property string status: ""
    property bool selected: false
    property bool offline: false
    property var badge: ({})
    implicitWidth: 132
    implicitHeight: 108
    radius: Theme.radius
    color: Theme.surfaceRaised
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.accent : Theme.border

    Image {
        id: picture
        anchors { top: parent.top; topMargin: 10; horizontalCenter: parent.horizontalCenter }
        width: parent.width - 40; height: parent.height - (tile.status !== "" ? 60 : 44)
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(width, height)
        source: tile.imageSource !== "" ? tile.imageSource : tile.placeholder
        opacity: tile.offline ? 0.4 : 1.0
        onStatusChanged: if (status === Image.Error && source != tile.placeholder) source = tile.placeholder
    }
    Text {
        objectName: "tileStatus"
        textFormat: Text.PlainText
        visible: tile.status !== ""
        anchors { left: parent.left; right: parent.right; bottom: nameText.top; leftMargin: 8; rightMargin: 8; bottomMargin: 2 }
        horizontalAlignment: Text.AlignHCenter
        text: tile.status
        color: Theme.accent
        font.pixelSize: Theme.fontSize - 2
        elide: Text.ElideRight
    }
    Text {
        id: nameText
        textFormat: Text.PlainText
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        horizontalAlignment: Text.AlignHCenter
        text: tile.name
        color: tile.offline ? Theme.textDim : Theme.text
        font.pixelSize: Theme.fontSize - 1
        elide: Text.ElideRight
    }
    Item {
        objectName: "tileBadge"
        visible: tile.badge && tile.badge.isShow === true
        anchors { top: parent.top; right: parent.right; margins: 6 }
        width: tile.badge && tile.badge.width ? tile.badge.width : 10
        height: tile.badge && tile.badge.height ? tile.badge.height : 10
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.danger
            visible: !(tile.badge && tile.badge.badgeIcon)
        }
        Image {
            anchors.fill: parent
            sourceSize: Qt.size(width, height)
            source: tile.badge && tile.badge.badgeIcon ? tile.badge.badgeIcon : ""
            visible: source != ""
        }
    }
}
