import QtQuick
import QtQuick.Layouts
import "qrc:/qml/Theme"

// The terms of service and privacy policy links of the region, opened in the browser.
Flow {
    spacing: 4
    Text {
        textFormat: Text.PlainText
        text: qsTranslate("VANTRELSTUDIO", "By continuing you accept the")
        color: Theme.textDim
        font.pixelSize: 12
    }
    Text {
        textFormat: Text.PlainText
        objectName: "termsLink"
        text: qsTranslate("VANTRELSTUDIO", "Terms of Service")
        color: Theme.accent
        font.pixelSize: 12
        font.underline: true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            enabled: registerVM.termsOfServiceUrl !== ""
            onClicked: Qt.openUrlExternally(registerVM.termsOfServiceUrl)
        }
    }
    Text {
        textFormat: Text.PlainText
        text: qsTranslate("VANTRELSTUDIO", "and the")
        color: Theme.textDim
        font.pixelSize: 12
    }
    Text {
        textFormat: Text.PlainText
        objectName: "privacyLink"
        text: qsTranslate("VANTRELSTUDIO", "Privacy Policy")
        color: Theme.accent
        font.pixelSize: 12
        font.underline: true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            enabled: registerVM.privacyPolicyUrl !== ""
            onClicked: Qt.openUrlExternally(registerVM.privacyPolicyUrl)
        }
    }
}
