import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.Label {
    color: Theme.text
    linkColor: Theme.accent
    opacity: enabled ? 1.0 : 0.5
}
