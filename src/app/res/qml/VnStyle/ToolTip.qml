import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.ToolTip {
    id: control
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 6
    padding: 6
    horizontalPadding: 10
    delay: 500
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontSize - 1
        wrapMode: Text.Wrap
        color: Theme.text
    }

    background: Rectangle {
        radius: Theme.radius - 2
        color: Theme.surfaceRaised
        border.color: Theme.border
    }
}
