import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"
import "AccountChecks.js" as Checks

// The sign-in form both regions share: an identifier with a password or a code. The
// region's page says which identifier (`byPhone`) and adds its own rows below.
ColumnLayout {
    id: form
    property bool byPhone: false
    property bool codeMode: false
    property string problem
    default property alias extra: extraRows.data
    spacing: 12

    TabBar {
        id: modes
        Layout.fillWidth: true
        currentIndex: form.codeMode ? 1 : 0
        onCurrentIndexChanged: form.codeMode = currentIndex === 1
        background: Rectangle { color: "transparent" }
        VnTabButton {
            objectName: "passwordModeTab"
            text: qsTranslate("VANTRELSTUDIO", "Password")
        }
        VnTabButton {
            objectName: "codeModeTab"
            text: form.byPhone ? qsTranslate("VANTRELSTUDIO", "SMS code") : qsTranslate("VANTRELSTUDIO", "E-mail code")
        }
    }
    VnTextField {
        id: identifier
        objectName: "identifierInput"
        Layout.fillWidth: true
        placeholderText: form.byPhone ? qsTranslate("VANTRELSTUDIO", "Mobile number")
                                      : qsTranslate("VANTRELSTUDIO", "E-mail address")
        inputMethodHints: form.byPhone ? Qt.ImhDialableCharactersOnly : Qt.ImhEmailCharactersOnly
    }
    VnTextField {
        id: password
        objectName: "passwordInput"
        Layout.fillWidth: true
        visible: !form.codeMode
        secret: true
        maximumLength: 40
        placeholderText: qsTranslate("VANTRELSTUDIO", "Password")
        onAccepted: form.submit()
    }
    VnCodeField {
        id: code
        objectName: "loginCodeField"
        Layout.fillWidth: true
        visible: form.codeMode
        countdown: loginVM.smsCountdown
        sending: loginVM.isSmsCodeSending
        onSendRequested: {
            if (!form.identifierOk())
                return
            form.problem = ""
            if (form.byPhone)
                loginVM.sendSmsCode(identifier.text)
            else
                loginVM.sendEmailCode(identifier.text)
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "problemText"
        Layout.fillWidth: true
        visible: form.problem !== ""
        text: form.problem
        color: Theme.danger
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
    VnButton {
        objectName: "loginButton"
        Layout.fillWidth: true
        primary: true
        busy: loginVM.isLoading
        text: qsTranslate("VANTRELSTUDIO", "Sign in")
        onClicked: form.submit()
    }
    RowLayout {
        Layout.fillWidth: true
        Text {
            textFormat: Text.PlainText
            objectName: "forgotLink"
            text: qsTranslate("VANTRELSTUDIO", "Forgot password?")
            color: Theme.accent
            font.pixelSize: 12
            MouseArea { anchors.fill: parent; onClicked: loginVM.navigateToForgotPassword() }
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            objectName: "signUpLink"
            text: qsTranslate("VANTRELSTUDIO", "Create an account")
            color: Theme.accent
            font.pixelSize: 12
            MouseArea { anchors.fill: parent; onClicked: loginVM.navigateToRegister() }
        }
    }
    ColumnLayout {
        id: extraRows
        Layout.fillWidth: true
        spacing: 8
    }
    TermsRow { Layout.fillWidth: true }

    function identifierOk() {
        const ok = form.byPhone ? Checks.isMainlandMobile(identifier.text) : Checks.isEmail(identifier.text)
        identifier.invalid = !ok
        if (!ok)
            form.problem = form.byPhone ? qsTranslate("VANTRELSTUDIO", "Enter a valid mobile number.")
                                        : qsTranslate("VANTRELSTUDIO", "Enter a valid e-mail address.")
        return ok
    }
    function submit() {
        if (!identifierOk())
            return
        if (form.codeMode && !Checks.isCode(code.text)) {
            form.problem = qsTranslate("VANTRELSTUDIO", "The code has at least 4 characters.")
            return
        }
        if (!form.codeMode && !Checks.isPassword(password.text)) {
            form.problem = qsTranslate("VANTRELSTUDIO", "Enter your password.")
            return
        }
        form.problem = ""
        if (form.byPhone && form.codeMode)
            loginVM.loginWithPhoneCode(identifier.text, code.text)
        else if (form.byPhone)
            loginVM.loginWithPhone(identifier.text, password.text)
        else if (form.codeMode)
            loginVM.loginWithEmailCode(identifier.text, code.text)
        else
            loginVM.loginWithEmail(identifier.text, password.text)
    }
}
