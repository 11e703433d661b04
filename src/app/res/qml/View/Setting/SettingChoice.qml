import QtQuick
import "qrc:/qml/Theme"

// A row of choices from an option list; the chosen value is marked.
Column {
    id: choice
    property string title: ""
    property var options: []
    property var current
    property bool enabled: true
    signal chosen(var value)
    spacing: 8

    Text { textFormat: Text.PlainText; text: choice.title; color: Theme.textDim; font.pixelSize: Theme.fontSize; visible: choice.title !== "" }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: choice.options
            delegate: Rectangle {
                required property var modelData
                readonly property bool selected: modelData.value === choice.current
                objectName: "choice_" + modelData.value
                width: Math.max(96, label.implicitWidth + 24); height: 32
                radius: Theme.radius
                color: selected ? Theme.accent : Theme.surfaceRaised
                border.color: Theme.border
                opacity: choice.enabled ? 1 : 0.5
                Text {
                    textFormat: Text.PlainText
                    id: label
                    anchors.centerIn: parent
                    text: modelData.label
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: choice.enabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: choice.chosen(modelData.value)
                }
            }
        }
    }
}
