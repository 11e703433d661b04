import QtQuick
import QtQuick.Window

// One 28 x 28 title-bar button with a hover background and a tooltip window below it.
Item {
    id: button
    width: 28
    height: 28

    property string tooltip: ""
    default property alias glyph: glyphArea.data
    signal clicked()

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "#808080"
        opacity: area.containsMouse ? 0.15 : 0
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
            tip.open()
        }
        onExited: {
            if (typeof titleExpandWindow !== "undefined" && titleExpandWindow)
                titleExpandWindow.cursorLeave()
            tip.close()
        }
        onClicked: button.clicked()
    }

    Window {
        id: tip
        flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
        color: "transparent"
        width: label.implicitWidth + 16
        height: label.implicitHeight + 10
        visible: false

        function open() {
            if (button.tooltip.length === 0)
                return
            const p = button.mapToGlobal(0, 0)
            x = p.x + (button.width - width) / 2
            y = p.y + button.height + 8
            visible = true
        }
        function close() { visible = false }

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: "#2b2c31"
            border.color: "#45464d"
            Text {
                textFormat: Text.PlainText
                id: label
                anchors.centerIn: parent
                text: button.tooltip
                color: "#e8e8ec"
                font.pixelSize: 12
            }
        }
    }
}
