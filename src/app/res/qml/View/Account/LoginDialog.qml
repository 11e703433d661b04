import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// The sign-in dialog: the region's sign-in page in a loader. Closes on a completed
// sign-in; asks for the registration or forgot-password dialog through its signals.
AccountDialog {
    id: dialog
    objectName: "loginDialog"
    title: qsTranslate("VANTRELSTUDIO", "Sign in")
    signal registerRequested()
    signal forgotPasswordRequested()
    property alias page: loader.item
    // The last failure, shown under the page until the next attempt or the dialog closes.
    property string errorText: ""

    Loader {
        id: loader
        objectName: "loginPageLoader"
        width: parent.width
        active: dialog.visible
        source: loginVM.loginPageUrl
    }
    Text {
        objectName: "loginError"
        textFormat: Text.PlainText
        y: loader.height + 8
        width: parent.width
        visible: dialog.errorText !== ""
        text: dialog.errorText
        color: Theme.danger
        font.pixelSize: Theme.fontSize
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    Connections {
        target: loginVM
        function onLoginCompleted() { dialog.close() }
        function onIsLoadingChanged() { if (loginVM.isLoading) dialog.errorText = "" }
        function onNavigateToRegisterPage() {
            dialog.close()
            dialog.registerRequested()
        }
        function onNavigateToForgotPassword() { dialog.forgotPasswordRequested() }
    }
    onClosed: {
        errorText = ""
        loginVM.cancelOAuthLogin()
    }
}
