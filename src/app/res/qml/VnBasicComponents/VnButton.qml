import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// Push button; `primary` fills it with the accent colour, `busy` disables it.
Button {
    id: button
    property bool primary: false
    property bool busy: false
    enabled: !busy
    implicitHeight: 36
    font.pixelSize: Theme.fontSize
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.busy ? "…" : Theme.shownText(button.text)
        font: button.font
        color: button.primary ? "#ffffff" : Theme.text
        opacity: button.enabled ? 1.0 : 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.radius
        color: button.primary ? (button.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
                              : (button.down ? Theme.surface : Theme.surfaceRaised)
        opacity: button.enabled ? 1.0 : 0.5
        border.width: button.primary ? 0 : 1
        border.color: Theme.border
    }
}
