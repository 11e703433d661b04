import QtQuick

// The side bar's performance ball: coloured by the grade, with the percentage and the
// delivered frame rate; says so while the shown camera is gone, empty while no stream is shown.
Item {
    id: indicator
    objectName: "perfIndicator"
    implicitWidth: 150
    implicitHeight: 36

    property var vm: perfStatusVM
    readonly property var titles: ["", "PerfLevelGood", "PerfLevelMid", "PerfLevelBad"]
    readonly property var english: ["", "Good", "Limited", "Poor"]
    readonly property var colours: ["transparent", "#3ccf6e", "#f0b429", "#f05252"]
    // The camera the window shows: gone while its record says it is not connected.
    readonly property var camera: typeof previewVM !== "undefined" && previewVM && previewVM.previewItemList.length > 0
                                  ? previewVM.previewItemList[0].avDeviceInfo : null
    readonly property bool offline: !!camera && camera.deviceKey !== "" && !camera.isConnected
    readonly property string title: {
        if (offline)
            return qsTranslate("VANTRELSTUDIO", "Offline")
        const key = titles[vm.level] || ""
        if (key === "")
            return ""
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : english[vm.level]
    }

    Row {
        objectName: "perfContent"
        visible: indicator.vm.hasStream || indicator.offline
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            objectName: "perfBall"
            width: 14
            height: 14
            radius: 7
            anchors.verticalCenter: parent.verticalCenter
            color: indicator.offline ? "#6b6c75" : indicator.colours[indicator.vm.level] || "transparent"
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
                visible: !indicator.offline
                text: indicator.vm.percent + "% \u00b7 " + indicator.vm.fpsActual.toFixed(1) + " fps"
                color: "#a4a5ad"
                font.pixelSize: 11
            }
        }
    }
}
