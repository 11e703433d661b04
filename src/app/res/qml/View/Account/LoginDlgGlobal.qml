import QtQuick
import QtQuick.Layouts
import "qrc:/qml/VnBasicComponents"

// Sign-in by e-mail with a password or a code, or with Google or Apple in the browser.
LoginForm {
    objectName: "loginDlgGlobal"
    width: parent ? parent.width : 360
    byPhone: false
    VnButton {
        objectName: "googleButton"
        Layout.fillWidth: true
        text: qsTranslate("VANTRELSTUDIO", "Continue with Google")
        onClicked: loginVM.startOAuthLogin(3)
    }
    VnButton {
        objectName: "appleButton"
        Layout.fillWidth: true
        visible: loginVM.supportedMethods.indexOf(4) >= 0
        text: qsTranslate("VANTRELSTUDIO", "Continue with Apple")
        onClicked: loginVM.startOAuthLogin(4)
    }
}
