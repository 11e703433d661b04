import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The signed-in user's short card under the avatar button.
Popup {
    id: popup
    objectName: "avatarPopup"
    signal profileRequested(int page)
    width: 240
    padding: 16
    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.border
    }
    ColumnLayout {
        width: parent.width
        spacing: 10
        RowLayout {
            spacing: 10
            AvatarImage {
                implicitWidth: 44
                implicitHeight: 44
                source: accountVM.headimg
            }
            ColumnLayout {
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "popupNickname"
                    text: accountVM.nickname
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.bold: true
                }
                Text {
                    textFormat: Text.PlainText
                    text: accountVM.isDomestic ? accountVM.phone : accountVM.email
                    color: Theme.textDim
                    font.pixelSize: 12
                }
            }
        }
        VnButton {
            objectName: "profileButton"
            Layout.fillWidth: true
            text: qsTranslate("VANTRELSTUDIO", "Profile")
            onClicked: { popup.close(); popup.profileRequested(0) }
        }
        VnButton {
            objectName: "popupSignOutButton"
            Layout.fillWidth: true
            text: qsTranslate("VANTRELSTUDIO", "Sign out")
            onClicked: { popup.close(); popup.profileRequested(2) }
        }
    }
}
