import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// One-line input in the app's colours; `secret` hides the text.
TextField {
    id: field
    property bool secret: false
    property bool invalid: false
    implicitHeight: 36
    color: Theme.text
    placeholderTextColor: Theme.textDim
    font.pixelSize: Theme.fontSize
    echoMode: secret ? TextInput.Password : TextInput.Normal
    selectByMouse: true
    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.width: 1
        border.color: field.invalid ? Theme.danger : (field.activeFocus ? Theme.accent : Theme.border)
    }
}
