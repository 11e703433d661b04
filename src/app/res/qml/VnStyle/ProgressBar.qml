import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.ProgressBar {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    // The height the bar had before, so the dialogs that hold it keep their layout.
    contentItem: Item {
        implicitWidth: 200
        implicitHeight: 24
        clip: true
        Rectangle {
            // Indeterminate: a third of the track that runs along it.
            width: control.indeterminate ? parent.width / 3 : control.visualPosition * parent.width
            height: parent.height
            radius: Theme.radius
            color: Theme.accent
            NumberAnimation on x {
                running: control.indeterminate && control.visible
                from: -control.width / 3
                to: control.width
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 24
        radius: Theme.radius
        color: Theme.border
    }
}
