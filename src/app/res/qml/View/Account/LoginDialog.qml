import QtQuick
import QtQuick.Controls

// The sign-in dialog: the region's sign-in page in a loader. Closes on a completed
// sign-in; asks for the registration or forgot-password dialog through its signals.
AccountDialog {
    id: dialog
    objectName: "loginDialog"
    title: qsTranslate("VANTRELSTUDIO", "Sign in")
    signal registerRequested()
    signal forgotPasswordRequested()
    property alias page: loader.item

    Loader {
        id: loader
        objectName: "loginPageLoader"
        width: parent.width
        active: dialog.visible
        source: loginVM.loginPageUrl
    }
    Connections {
        target: loginVM
        function onLoginCompleted() { dialog.close() }
        function onNavigateToRegisterPage() {
            dialog.close()
            dialog.registerRequested()
        }
        function onNavigateToForgotPassword() { dialog.forgotPasswordRequested() }
    }
    onClosed: loginVM.cancelOAuthLogin()
}
