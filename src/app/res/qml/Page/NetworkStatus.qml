import QtQuick

// Developer overlay: link quality of the wireless camera that reported last.
Rectangle {
    id: root
    objectName: "page_network_status"

    readonly property real ui: (typeof netStatusScale !== "undefined" && netStatusScale > 0) ? netStatusScale : 1.5
    function px(v) { return Math.round(v * ui) }
    readonly property var vm: (typeof networkStatusVM !== "undefined") ? networkStatusVM : null

    readonly property color cLabel: "#9FB3C8"
    readonly property color cValue: "#E6EEF5"
    readonly property color cGood: "#46D17A"
    readonly property color cWarn: "#FF5A5A"

    function fmt(v, decimals) {
        if (v === undefined || v === null || isNaN(v) || v < 0)
            return "-"
        return Number(v).toFixed(decimals)
    }
    function levelColor(v, warnFrom) {
        if (v === undefined || isNaN(v) || v < 0)
            return cLabel
        return v >= warnFrom ? cWarn : cGood
    }
    function dropColor(v) {
        if (v === undefined || v < 0)
            return cLabel
        return v > 0 ? cWarn : cGood
    }

    width: content.width + px(20)
    height: content.height + px(20)
    radius: px(8)
    color: Qt.rgba(0, 0, 0, 0.82)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.15)

    Column {
        id: content
        x: px(10)
        y: px(10)
        spacing: px(6)

        Text {
            textFormat: Text.PlainText
            objectName: "net_title"
            text: ((root.vm && root.vm.isVntp) ? "VNTP" : "RIST") + " 网络 (cam "
                  + ((root.vm && root.vm.camIndex >= 0) ? root.vm.camIndex : "?") + ")"
            color: root.cLabel
            font.pixelSize: px(12)
            font.bold: true
        }
        Text {
            textFormat: Text.PlainText
            id: clock
            objectName: "net_clock"
            function now() {
                const d = new Date()
                return Qt.formatDateTime(d, "MM-dd HH:mm:ss") + "." + Math.floor(d.getMilliseconds() / 100)
            }
            text: now()
            color: root.cValue
            font.pixelSize: px(12)
            font.bold: true
            Timer {
                interval: 100
                running: true
                repeat: true
                onTriggered: clock.text = clock.now()
            }
        }
        Row {
            spacing: px(8)
            Text { textFormat: Text.PlainText; width: px(52); text: "带宽"; color: root.cLabel; font.pixelSize: px(13) }
            Text {
                textFormat: Text.PlainText
                objectName: "net_bandwidth"
                text: root.fmt(root.vm ? root.vm.bandwidthKbps : NaN, 0) + (root.fmt(root.vm ? root.vm.bandwidthKbps : NaN, 0) === "-" ? "" : " kbps")
                color: root.cValue
                font.pixelSize: px(13)
            }
        }
        Row {
            spacing: px(10)
            Text { textFormat: Text.PlainText; width: px(52); text: "丢包率"; color: root.cLabel; font.pixelSize: px(13) }
            Text {
                textFormat: Text.PlainText
                objectName: "net_lossRaw"
                readonly property real v: root.vm ? root.vm.lossRawPct : NaN
                text: "原始 " + root.fmt(v, 2) + (root.fmt(v, 2) === "-" ? "" : "%")
                color: root.levelColor(v, 2.0)
                font.pixelSize: px(13)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "net_lossRes"
                readonly property real v: root.vm ? root.vm.lossResPct : NaN
                text: "残余 " + root.fmt(v, 2) + (root.fmt(v, 2) === "-" ? "" : "%")
                color: root.levelColor(v, 2.0)
                font.pixelSize: px(13)
            }
        }
        Row {
            spacing: px(10)
            Text { textFormat: Text.PlainText; width: px(52); text: "抖动"; color: root.cLabel; font.pixelSize: px(13) }
            Text {
                textFormat: Text.PlainText
                objectName: "net_jitterRange"
                readonly property real v: root.vm ? root.vm.jitterRangeMs : NaN
                text: "极差 " + root.fmt(v, 1) + (root.fmt(v, 1) === "-" ? "" : "ms")
                color: root.levelColor(v, 200.0)
                font.pixelSize: px(13)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "net_jitterRfc"
                readonly property real v: root.vm ? root.vm.jitterRfcMs : NaN
                text: "RFC " + root.fmt(v, 1) + (root.fmt(v, 1) === "-" ? "" : "ms")
                color: root.levelColor(v, 30.0)
                font.pixelSize: px(13)
            }
        }
        Row {
            spacing: px(10)
            Text { textFormat: Text.PlainText; width: px(52); text: "丢弃"; color: root.cLabel; font.pixelSize: px(13) }
            Text {
                textFormat: Text.PlainText
                objectName: "net_dropLate"
                readonly property int v: root.vm ? root.vm.dropLate : -1
                text: "迟到 " + root.fmt(v, 0)
                color: root.dropColor(v)
                font.pixelSize: px(13)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "net_dropFull"
                readonly property int v: root.vm ? root.vm.dropFull : -1
                text: "满 " + root.fmt(v, 0)
                color: root.dropColor(v)
                font.pixelSize: px(13)
            }
        }
        Row {
            spacing: px(8)
            Text { textFormat: Text.PlainText; width: px(52); text: "延迟"; color: root.cLabel; font.pixelSize: px(13) }
            Text {
                textFormat: Text.PlainText
                objectName: "net_rtt"
                text: "RTT " + root.fmt(root.vm ? root.vm.rttMs : NaN, 0) + " ms"
                color: root.cValue
                font.pixelSize: px(13)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "net_buf"
                text: ((root.vm && root.vm.isVntp) ? "组缓冲 " : "缓冲 ") + root.fmt(root.vm ? root.vm.bufMs : NaN, 0) + " ms"
                color: root.cValue
                font.pixelSize: px(13)
            }
        }
    }
}
