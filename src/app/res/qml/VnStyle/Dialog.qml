import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.Dialog {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: 20
    topPadding: 16
    font.pixelSize: Theme.fontSize
    focus: true

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.border
    }

    header: Text {
        text: control.title
        textFormat: Text.PlainText
        visible: control.title
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: Theme.titleSize
        font.bold: true
        padding: 20
        bottomPadding: 0
    }

    footer: DialogButtonBox {
        visible: count > 0
        padding: 20
        topPadding: 0
    }

    T.Overlay.modal: Rectangle { color: Theme.backdrop }
    T.Overlay.modeless: Rectangle { color: "#40000000" }
}
