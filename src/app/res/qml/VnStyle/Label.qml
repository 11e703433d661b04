import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.Label {
    color: Theme.text
    linkColor: Theme.accent
    // Names from devices and accounts are shown as they are; a label that means markup says so.
    textFormat: Text.PlainText
    opacity: enabled ? 1.0 : 0.5
}
