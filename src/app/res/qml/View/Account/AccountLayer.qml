import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// The account part of the main layout: the avatar button with its pop-up, the sign-in,
// registration, forgot-password and profile dialogs, and the account toasts.
Item {
    id: layer
    objectName: "accountLayer"
    readonly property bool accountOpen: typeof cppGlobalViewModel === "undefined" || cppGlobalViewModel.isAccountOpen
    property alias loginDialog: loginDialog
    property alias registerDialog: registerDialog
    property alias forgotPasswordDialog: forgotDialog
    property alias profileDialog: profileDialog
    property alias avatarPopup: avatarPopup
    property alias toast: toast

    // English texts of the keys that have no translation yet.
    readonly property var english: ({
        "AccountUpdateSuccess": "Your account was updated.",
        "PasswordChangeSuccess": "Your password was changed.",
        "ProfileUpdateSuccess": "Your profile was saved.",
        "RegisterSuccess": "Your account was created. Please sign in."
    })
    function translated(key) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t === key && english[key] !== undefined ? english[key] : t
    }

    AvatarImage {
        id: avatarButton
        objectName: "avatarButton"
        // In the top bar, left of the title-bar buttons.
        anchors { right: parent.right; top: parent.top; rightMargin: 144; topMargin: 6 }
        source: layer.accountOpen && accountVM.isLoggedIn ? accountVM.headimg : ""
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (accountVM.isLoggedIn)
                    avatarPopup.open()
                else
                    loginDialog.open()
            }
        }
        AvatarPopup {
            id: avatarPopup
            x: avatarButton.width - width
            y: avatarButton.height + 8
            onProfileRequested: page => {
                profileDialog.currentPage = page
                profileDialog.open()
            }
        }
    }

    LoginDialog {
        id: loginDialog
        onRegisterRequested: registerDialog.open()
        onForgotPasswordRequested: forgotDialog.open()
    }
    RegisterDialog {
        id: registerDialog
        onLoginRequested: loginDialog.open()
    }
    ForgotPasswordDialog { id: forgotDialog }
    ProfileDialog { id: profileDialog }

    Toast {
        id: toast
        objectName: "accountToast"
        parent: Overlay.overlay
    }

    function showAccountError() {
        const key = accountVM.errorMessageKey
        const message = accountVM.errorMessage
        if (key === "" && message === "")
            return
        // With the sign-in dialog open the failure shows in it, where the user looks.
        const text = key !== "" ? translated(key) : message
        if (loginDialog.opened) {
            console.info("[AccountLayer] sign-in dialog shows: " + text)
            loginDialog.errorText = text
        } else {
            toast.show(text)
        }
        accountVM.errorMessageKey = ""
        accountVM.errorMessage = ""
    }
    Connections {
        target: accountVM
        function onErrorMessageKeyChanged() { layer.showAccountError() }
        function onErrorMessageChanged() {
            if (accountVM.errorMessageKey === "")
                layer.showAccountError()
        }
        function onShowLoginPage() { loginDialog.open() }
        function onIdentifierChangeSucceeded() {
            profileDialog.close()
            toast.show(layer.translated("AccountUpdateSuccess"))
        }
        function onPasswordChangeSucceeded() {
            profileDialog.close()
            toast.show(layer.translated("PasswordChangeSuccess"))
        }
        function onProfileUpdateSucceeded() { toast.show(layer.translated("ProfileUpdateSuccess")) }
    }
    Connections {
        target: loginVM
        function onResetPasswordCompleted() { toast.show(layer.translated("PasswordChangeSuccess")) }
    }
    Connections {
        target: registerVM
        function onRegisterCompleted() { toast.show(layer.translated("RegisterSuccess")) }
    }
}
