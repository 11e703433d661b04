import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"
import "AccountChecks.js" as Checks

// A new password for a forgotten one: the region's identifier, a code and the new
// password twice. Closes when the reset is done.
AccountDialog {
    id: dialog
    objectName: "forgotPasswordDialog"
    title: qsTranslate("VANTRELSTUDIO", "Reset password")
    readonly property bool byPhone: accountVM.isDomestic
    property string problem

    ColumnLayout {
        width: parent.width
        spacing: 12
        VnTextField {
            id: identifier
            objectName: "identifierInput"
            Layout.fillWidth: true
            placeholderText: dialog.byPhone ? qsTranslate("VANTRELSTUDIO", "Mobile number")
                                            : qsTranslate("VANTRELSTUDIO", "E-mail address")
        }
        VnCodeField {
            id: code
            objectName: "resetCodeField"
            Layout.fillWidth: true
            countdown: loginVM.resetSmsCountdown
            onSendRequested: {
                if (dialog.identifierOk())
                    loginVM.sendCodeForReset(identifier.text, dialog.byPhone)
            }
        }
        VnTextField {
            id: password
            objectName: "passwordInput"
            Layout.fillWidth: true
            secret: true
            maximumLength: 40
            placeholderText: qsTranslate("VANTRELSTUDIO", "New password")
        }
        VnTextField {
            id: again
            objectName: "passwordAgainInput"
            Layout.fillWidth: true
            secret: true
            maximumLength: 40
            placeholderText: qsTranslate("VANTRELSTUDIO", "New password again")
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: dialog.problem !== ""
            text: dialog.problem
            color: Theme.danger
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        VnButton {
            objectName: "resetButton"
            Layout.fillWidth: true
            primary: true
            busy: loginVM.isResetLoading
            text: qsTranslate("VANTRELSTUDIO", "Confirm")
            onClicked: {
                if (!dialog.identifierOk())
                    return
                if (!Checks.isCode(code.text)) {
                    dialog.problem = qsTranslate("VANTRELSTUDIO", "The code has at least 4 characters.")
                    return
                }
                if (!Checks.isNewPassword(password.text, again.text)) {
                    dialog.problem = qsTranslate("VANTRELSTUDIO", "Enter the same password twice, at most 40 characters.")
                    return
                }
                dialog.problem = ""
                loginVM.resetForgotPassword(dialog.byPhone, identifier.text, password.text, code.text)
            }
        }
    }
    Connections {
        target: loginVM
        function onResetPasswordCompleted() { dialog.close() }
    }
    function identifierOk() {
        const ok = byPhone ? Checks.isMainlandMobile(identifier.text) : Checks.isEmail(identifier.text)
        identifier.invalid = !ok
        problem = ok ? "" : (byPhone ? qsTranslate("VANTRELSTUDIO", "Enter a valid mobile number.")
                                     : qsTranslate("VANTRELSTUDIO", "Enter a valid e-mail address."))
        return ok
    }
}
