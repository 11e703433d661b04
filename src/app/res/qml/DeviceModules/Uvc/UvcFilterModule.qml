import QtQuick
import "qrc:/qml/Theme"

// "uvcFilter": the camera's filter presets; the active one is marked.
Flow {
    id: root
    objectName: "uvcFilterModule"
    spacing: 8
    Repeater {
        model: uvcConfigVM.filterGroupData
        Rectangle {
            objectName: "filter_" + modelData.buttonKey
            width: 88
            height: 64
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.width: uvcConfigVM.activeFilterKey === modelData.buttonKey ? 2 : 1
            border.color: uvcConfigVM.activeFilterKey === modelData.buttonKey ? Theme.accent : Theme.border
            Image {
                anchors.centerIn: parent
                width: modelData.iconSize
                height: Math.min(modelData.iconSize, 44)
                fillMode: Image.PreserveAspectFit
                source: modelData.bgImageSource
            }
            Text {
                textFormat: Text.PlainText
                anchors { bottom: parent.bottom; bottomMargin: 4; horizontalCenter: parent.horizontalCenter }
                text: modelData.bottomTagText !== "" ? qsTranslate("VANTRELSTUDIO", modelData.bottomTagText) : "+"
                color: Theme.text
                font.pixelSize: Theme.fontSize - 2
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: uvcConfigVM.changeActiveFilterKey(modelData.buttonKey)
            }
        }
    }
}
