import QtQuick

// Developer overlay: latency from capture to screen, node by node, with the pacer,
// OBS tick, capture drops, decode and GPU costs and the monitor path's lip-sync skew.
Rectangle {
    id: root
    objectName: "page_latency_status"

    readonly property real ui: (typeof latencyScale !== "undefined" && latencyScale > 0) ? latencyScale : 1.5
    function px(v) { return Math.round(v * ui) }

    readonly property color cLabel: "#9FB3C8"
    readonly property color cValue: "#E6EEF5"
    readonly property color cGood: "#46D17A"
    readonly property color cWarn: "#FF5A5A"
    readonly property color cIdle: "#5A6B7A"
    readonly property color cAmber: "#E8B84B"

    function fmt(v, decimals) {
        if (v === undefined || v === null || isNaN(v))
            return "-"
        return Number(v).toFixed(decimals)
    }

    readonly property var vm: (typeof latencyVM !== "undefined") ? latencyVM : null
    readonly property int tableWidth: 76 + 3 * 50 + 86 + 32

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
        spacing: px(4)

        Text {
            textFormat: Text.PlainText
            objectName: "lat_title"
            text: "链路耗时 (采集 → 上屏)"
            color: root.cLabel
            font.pixelSize: px(12)
            font.bold: true
        }
        Text {
            textFormat: Text.PlainText
            id: clock
            objectName: "lat_clock"
            color: root.cLabel
            font.pixelSize: px(10)
            text: Qt.formatDateTime(new Date(), "MM-dd HH:mm:ss.zzz")
            Timer {
                interval: 100
                running: true
                repeat: true
                onTriggered: clock.text = Qt.formatDateTime(new Date(), "MM-dd HH:mm:ss.zzz")
            }
        }
        Row {
            spacing: px(6)
            Text { textFormat: Text.PlainText; text: "端到端"; color: root.cLabel; font.pixelSize: px(12); anchors.baseline: e2e.baseline }
            Text {
                textFormat: Text.PlainText
                id: e2e
                objectName: "lat_endToEnd"
                text: root.fmt(root.vm ? root.vm.endToEndMs : NaN, 1) + " ms"
                color: root.cValue
                font.pixelSize: px(18)
                font.bold: true
            }
        }
        Row {
            spacing: px(6)
            readonly property real skew: root.vm ? root.vm.avSkewMs : 0
            readonly property bool valid: root.vm ? root.vm.avSkewValid : false
            Text { textFormat: Text.PlainText; text: "唇音差"; color: root.cLabel; font.pixelSize: px(12); anchors.baseline: skewText.baseline }
            Text {
                textFormat: Text.PlainText
                id: skewText
                objectName: "lat_skew"
                text: !parent.valid ? "-"
                      : (parent.skew >= 0 ? "画面落后 " : "声音落后 ") + Math.abs(parent.skew).toFixed(1) + " ms"
                color: !parent.valid ? root.cIdle
                       : parent.skew >= 90 ? root.cWarn
                       : parent.skew >= 45 ? root.cAmber : root.cGood
                font.pixelSize: px(16)
                font.bold: true
            }
        }
        Row {
            spacing: px(6)
            readonly property real total: root.vm ? root.vm.audioTotalMs : -1
            Text { textFormat: Text.PlainText; text: "监听"; color: root.cLabel; font.pixelSize: px(11) }
            Text {
                textFormat: Text.PlainText
                objectName: "lat_monitor"
                text: parent.total < 0 ? "未开启"
                      : root.fmt(parent.total, 1) + " ms  (混音 " + root.fmt(root.vm.audioMixMs, 1)
                        + "  声卡 " + root.fmt(root.vm.audioSinkMs, 1) + ")"
                color: parent.total < 0 ? root.cIdle : root.cValue
                font.pixelSize: px(11)
            }
        }
        Row {
            spacing: px(6)
            Text { textFormat: Text.PlainText; text: "流控"; color: root.cLabel; font.pixelSize: px(11); anchors.verticalCenter: clearButton.verticalCenter }
            Rectangle {
                id: clearButton
                objectName: "noDrag_pacerClear"
                width: px(30)
                height: px(15)
                radius: px(3)
                color: clearArea.pressed ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(1, 1, 1, 0.12)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.25)
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "清零"; color: root.cValue; font.pixelSize: px(9) }
                MouseArea {
                    id: clearArea
                    anchors.fill: parent
                    onClicked: if (root.vm) root.vm.resetPacerTotals()
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "lat_pacer"
                readonly property var v: root.vm
                text: (!v || v.pacerDepth < 0) ? "-"
                      : "喂帧 " + root.fmt(v.pacerFeedMs, 1) + "ms  深度 " + v.pacerDepth
                        + "  欠载 " + v.pacerUnderrun + "/s(总" + v.pacerUnderrunTotal + ")"
                        + "  溢出 " + v.pacerOverrun + "/s(总" + v.pacerOverrunTotal + ")"
                color: (v && v.pacerUnderrun + v.pacerOverrun >= 3) ? root.cWarn : root.cValue
                font.pixelSize: px(11)
                anchors.verticalCenter: clearButton.verticalCenter
            }
        }
        Row {
            spacing: px(6)
            readonly property int rate: root.vm ? root.vm.captureDropPerSec : 0
            readonly property real total: root.vm ? root.vm.captureDropTotal : 0
            Text { textFormat: Text.PlainText; text: "采集丢帧"; color: root.cLabel; font.pixelSize: px(11) }
            Text {
                textFormat: Text.PlainText
                objectName: "lat_capDrop"
                text: parent.rate + "/s  (总 " + parent.total + ")"
                color: parent.rate > 0 ? root.cWarn : parent.total > 0 ? root.cValue : root.cGood
                font.pixelSize: px(11)
            }
        }
        Row {
            spacing: px(6)
            Text { textFormat: Text.PlainText; text: "OBS tick"; color: root.cLabel; font.pixelSize: px(11) }
            Text {
                textFormat: Text.PlainText
                objectName: "lat_obsTick"
                text: (root.vm && root.vm.obsTickFps > 0)
                      ? root.fmt(root.vm.obsTickFps, 2) + " fps  (" + root.fmt(root.vm.obsTickIntervalMs, 2) + " ms/拍)"
                      : "-"
                color: root.cValue
                font.pixelSize: px(11)
            }
        }
        Row {
            spacing: px(6)
            readonly property real ms: root.vm ? root.vm.decodeMs : -1
            Text { textFormat: Text.PlainText; text: "解码"; color: root.cLabel; font.pixelSize: px(13); font.bold: true }
            Text {
                textFormat: Text.PlainText
                objectName: "lat_decode"
                text: parent.ms >= 0 ? root.fmt(parent.ms, 1) + " ms" : "-"
                color: parent.ms >= 15 ? root.cWarn : root.cValue
                font.pixelSize: px(13)
                font.bold: true
            }
        }
        Row {
            spacing: px(6)
            readonly property real ms: root.vm ? root.vm.gpuLatencyMs : -1
            Text { textFormat: Text.PlainText; text: "GPU 管线"; color: root.cLabel; font.pixelSize: px(13); font.bold: true }
            Text {
                textFormat: Text.PlainText
                objectName: "lat_gpu"
                text: parent.ms >= 0 ? root.fmt(parent.ms, 1) + " ms" : "-"
                color: parent.ms >= 16 ? root.cWarn : root.cValue
                font.pixelSize: px(13)
                font.bold: true
            }
        }
        Row {
            spacing: px(8)
            Text { textFormat: Text.PlainText; width: px(76); text: "环节"; color: root.cLabel; font.pixelSize: px(10) }
            Text { textFormat: Text.PlainText; width: px(50); text: "fps"; color: root.cLabel; font.pixelSize: px(10); horizontalAlignment: Text.AlignRight }
            Text { textFormat: Text.PlainText; width: px(50); text: "累计ms"; color: root.cLabel; font.pixelSize: px(10); horizontalAlignment: Text.AlignRight }
            Text { textFormat: Text.PlainText; width: px(50); text: "本段ms"; color: root.cLabel; font.pixelSize: px(10); horizontalAlignment: Text.AlignRight }
            Text { textFormat: Text.PlainText; width: px(86); text: "帧间隔 均/最小/最大"; color: root.cLabel; font.pixelSize: px(10) }
        }
        Rectangle {
            width: px(root.tableWidth)
            height: 1
            color: Qt.rgba(1, 1, 1, 0.15)
        }
        Repeater {
            objectName: "lat_rows"
            // Bound to the count so the delegates survive each refresh.
            model: root.vm ? root.vm.rows.length : 0
            delegate: Row {
                objectName: "lat_row_" + index
                spacing: px(8)
                readonly property var row: (root.vm && index < root.vm.rows.length) ? root.vm.rows[index] : null
                readonly property bool on: row ? row.active : false
                Text {
                    textFormat: Text.PlainText
                    width: px(76)
                    text: row ? row.name : "-"
                    color: parent.on ? root.cValue : root.cIdle
                    font.pixelSize: px(11)
                }
                Text {
                    textFormat: Text.PlainText
                    width: px(50)
                    horizontalAlignment: Text.AlignRight
                    text: parent.on ? root.fmt(row.fps, 1) : "-"
                    color: !parent.on ? root.cIdle : row.fps < 28 ? root.cWarn : root.cGood
                    font.pixelSize: px(11)
                }
                Text {
                    textFormat: Text.PlainText
                    width: px(50)
                    horizontalAlignment: Text.AlignRight
                    text: parent.on ? root.fmt(row.latMs, 1) : "-"
                    color: parent.on ? root.cValue : root.cIdle
                    font.pixelSize: px(11)
                }
                Text {
                    textFormat: Text.PlainText
                    width: px(50)
                    horizontalAlignment: Text.AlignRight
                    text: parent.on ? root.fmt(row.segMs, 1) : "-"
                    color: !parent.on ? root.cIdle : row.segMs >= 20 ? root.cWarn : root.cValue
                    font.pixelSize: px(11)
                }
                Text {
                    textFormat: Text.PlainText
                    width: px(86)
                    text: parent.on ? root.fmt(row.gapAvgMs, 0) + " / " + root.fmt(row.gapMinMs, 0) + " / " + root.fmt(row.gapMaxMs, 0) : "-"
                    color: !parent.on ? root.cIdle : row.gapMaxMs >= 50 ? root.cWarn : root.cValue
                    font.pixelSize: px(11)
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "lat_note"
            width: px(root.tableWidth)
            wrapMode: Text.Wrap
            text: root.vm ? root.vm.note : ""
            color: root.cIdle
            font.pixelSize: px(9)
        }
    }
}
