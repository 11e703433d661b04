import QtQuick

// The side bar's performance ball: coloured by the grade, with the percentage and the
// delivered frame rate; empty while no stream is shown.
Item {
    id: indicator
    objectName: "perfIndicator"
    implicitWidth: 150
    implicitHeight: 36

    property var vm: perfStatusVM
    readonly property var titles: ["", "PerfLevelGood", "PerfLevelMid", "PerfLevelBad"]
    readonly property var english: ["", "Good", "Limited", "Poor"]
    readonly property var colours: ["transparent", "#3ccf6e", "#f0b429", "#f05252"]
    readonly property string title: {
        const key = titles[vm.level] || ""
        if (key === "")
            return ""
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : english[vm.level]
    }

    Row {
        objectName: "perfContent"
        visible: indicator.vm.hasStream
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            objectName: "perfBall"
            width: 14
            height: 14
            radius: 7
            anchors.verticalCenter: parent.verticalCenter
            color: indicator.colours[indicator.vm.level] || "transparent"
        }
        Column {
            Text {
                textFormat: Text.PlainText
                objectName: "perfTitle"
                text: indicator.title
                color: "#e8e8ec"
                font.pixelSize: 12
            }
            Text {
                textFormat: Text.PlainText
                objectName: "perfFigures"
                text: indicator.vm.percent + "% \u00b7 " + indicator.vm.fpsActual.toFixed(1) + " fps"
                color: "#a4a5ad"
                font.pixelSize: 11
            }
        }
    }
}
