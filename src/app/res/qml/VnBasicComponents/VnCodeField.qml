import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"

// A verification-code input with its send button; the button shows the resend
// countdown while `countdown` is above 0.
RowLayout {
    id: row
    property alias text: input.text
    property alias field: input
    property int countdown: 0
    property bool sending: false
    property bool invalid: false
    signal sendRequested()
    spacing: 8

    VnTextField {
        id: input
        objectName: "codeInput"
        Layout.fillWidth: true
        placeholderText: qsTranslate("VANTRELSTUDIO", "Verification code")
        invalid: row.invalid
        maximumLength: 8
    }
    VnButton {
        objectName: "sendCodeButton"
        Layout.preferredWidth: 120
        text: row.countdown > 0 ? qsTranslate("VANTRELSTUDIO", "Resend (%1 s)").arg(row.countdown)
                                : qsTranslate("VANTRELSTUDIO", "Send code")
        enabled: row.countdown <= 0 && !row.sending
        onClicked: row.sendRequested()
    }
}
