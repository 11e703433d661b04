import QtQuick
import "qrc:/qml/Theme"

// An avatar: the image at `source`, or the default figure when there is none or
// it cannot be loaded.
Item {
    id: avatar
    property url source
    readonly property bool showsImage: image.status === Image.Ready && source.toString() !== ""
    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.border
        clip: true
        Image {
            id: image
            objectName: "avatarImage"
            anchors.fill: parent
            anchors.margins: 2
            source: avatar.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: avatar.showsImage
        }
        Item {
            objectName: "avatarDefault"
            anchors.fill: parent
            visible: !avatar.showsImage
            Rectangle {
                width: parent.width * 0.36
                height: width
                radius: width / 2
                color: Theme.textDim
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height * 0.18
            }
            Rectangle {
                width: parent.width * 0.62
                height: parent.height * 0.34
                radius: width / 2
                color: Theme.textDim
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height * 0.6
            }
        }
    }
}
