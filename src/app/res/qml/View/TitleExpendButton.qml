import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// One 28 x 28 title-bar button with a hover background and a tool tip below it; reached with
// Tab and clicked with Space or Enter.
Item {
    id: button
    width: 28
    height: 28
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    property string tooltip: ""
    default property alias glyph: glyphArea.data
    signal clicked()

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "#808080"
        opacity: area.containsMouse ? 0.15 : 0
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: button.activeFocus
    }

    Item {
        id: glyphArea
        anchors.fill: parent
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onEntered: {
            if (typeof titleExpandWindow !== "undefined" && titleExpandWindow)
                titleExpandWindow.cursorEnter()
            if (button.tooltip.length > 0)
                tip.open()
        }
        onExited: {
            if (typeof titleExpandWindow !== "undefined" && titleExpandWindow)
                titleExpandWindow.cursorLeave()
            tip.close()
        }
        onClicked: button.clicked()
    }

    // A tool tip item of the window the button is in: no window of its own to stack.
    ToolTip {
        id: tip
        y: button.height + 8
        x: (button.width - width) / 2
        delay: 0
        text: button.tooltip
        contentItem: Text {
            textFormat: Text.PlainText
            text: tip.text
            color: "#e8e8ec"
            font.pixelSize: 12
        }
        background: Rectangle {
            radius: 4
            color: "#2b2c31"
            border.color: "#45464d"
        }
    }
}
