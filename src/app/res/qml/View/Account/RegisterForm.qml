import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"
import "AccountChecks.js" as Checks

// The registration form both regions share: identifier, code, the password twice and
// the terms checkbox; continue is enabled only with the box ticked.
ColumnLayout {
    id: form
    property bool byPhone: false
    property string problem
    spacing: 12

    VnTextField {
        id: identifier
        objectName: "identifierInput"
        Layout.fillWidth: true
        placeholderText: form.byPhone ? qsTranslate("VANTRELSTUDIO", "Mobile number")
                                      : qsTranslate("VANTRELSTUDIO", "E-mail address")
    }
    VnCodeField {
        id: code
        objectName: "registerCodeField"
        Layout.fillWidth: true
        countdown: registerVM.smsCountdown
        sending: registerVM.isSmsCodeSending
        onSendRequested: {
            if (!form.identifierOk())
                return
            form.problem = ""
            if (form.byPhone)
                registerVM.sendSmsCode(identifier.text)
            else
                registerVM.sendEmailCode(identifier.text)
        }
    }
    VnTextField {
        id: password
        objectName: "passwordInput"
        Layout.fillWidth: true
        secret: true
        maximumLength: 40
        placeholderText: qsTranslate("VANTRELSTUDIO", "Password (at most 40 characters)")
    }
    VnTextField {
        id: again
        objectName: "passwordAgainInput"
        Layout.fillWidth: true
        secret: true
        maximumLength: 40
        placeholderText: qsTranslate("VANTRELSTUDIO", "Password again")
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
    RowLayout {
        Layout.fillWidth: true
        CheckBox {
            id: terms
            objectName: "termsCheck"
        }
        TermsRow { Layout.fillWidth: true }
    }
    VnButton {
        objectName: "continueButton"
        Layout.fillWidth: true
        primary: true
        enabled: terms.checked
        busy: registerVM.isLoading
        text: qsTranslate("VANTRELSTUDIO", "Continue")
        onClicked: form.submit()
    }
    Text {
        textFormat: Text.PlainText
        objectName: "signInLink"
        text: qsTranslate("VANTRELSTUDIO", "Already have an account? Sign in")
        color: Theme.accent
        font.pixelSize: 12
        MouseArea { anchors.fill: parent; onClicked: registerVM.navigateToLogin() }
    }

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
        if (!Checks.isCode(code.text)) {
            form.problem = qsTranslate("VANTRELSTUDIO", "The code has at least 4 characters.")
            return
        }
        if (!Checks.isNewPassword(password.text, again.text)) {
            form.problem = qsTranslate("VANTRELSTUDIO", "Enter the same password twice, at most 40 characters.")
            return
        }
        form.problem = ""
        if (form.byPhone)
            registerVM.registerWithPhone(identifier.text, password.text, code.text, "")
        else
            registerVM.registerWithEmail(identifier.text, password.text, code.text, "")
    }
}
