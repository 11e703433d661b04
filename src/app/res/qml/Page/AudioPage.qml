import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"

// The audio page: the output section (speaker, level, mute, monitoring) and the input
// section (one row per microphone, "All Mute").
Rectangle {
    id: page
    objectName: "audioPage"
    color: Theme.surface
    radius: Theme.radius
    implicitWidth: 640
    implicitHeight: 420

    property var vm: audioVM
    signal closeRequested()

    function tr(key, english) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : english
    }
    readonly property var modeText: ({ 0: tr("PickupWithVideoMode", "Follow Video"), 1: tr("PickupMode", "Audio On"),
                                       2: tr("MuteMode", "Audio Off") })

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Repeater {
                model: page.vm.inputOutModeOpt
                delegate: Button {
                    required property var modelData
                    objectName: modelData.value ? "outputSectionButton" : "inputSectionButton"
                    text: modelData.label
                    checkable: true
                    checked: page.vm.isOutputMode === modelData.value
                    onClicked: page.vm.isOutputMode = modelData.value
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "audioCloseButton"
                text: "\u2715"
                flat: true
                onClicked: page.closeRequested()
            }
        }

        // Output.
        ColumnLayout {
            objectName: "outputSection"
            visible: page.vm.isOutputMode
            Layout.fillWidth: true
            spacing: 10

            ComboBox {
                id: speakerBox
                objectName: "speakerList"
                Layout.fillWidth: true
                model: page.vm.outputDeviceList
                textRole: "label"
                currentIndex: {
                    const list = page.vm.outputDeviceList
                    for (let i = 0; i < list.length; ++i)
                        if (list[i].label === page.vm.outputDeviceSelect)
                            return i
                    return -1
                }
                onActivated: index => page.vm.outputDeviceSelect = page.vm.outputDeviceList[index].label
            }
            RowLayout {
                Layout.fillWidth: true
                Slider {
                    objectName: "outputSlider"
                    Layout.fillWidth: true
                    from: 0; to: 100; stepSize: 1
                    value: page.vm.outputSoundValue
                    onMoved: page.vm.on_OutputValudChanged(Math.round(value))
                }
                Label { textFormat: Text.PlainText; text: page.vm.outputSoundValue; color: Theme.text; Layout.preferredWidth: 32 }
                Button {
                    objectName: "outputMuteButton"
                    text: page.vm.outputMute ? page.tr("Unmute", "Unmute") : page.tr("Mute", "Mute")
                    onClicked: page.vm.on_OutputMuteChanged(!page.vm.outputMute)
                }
            }
            CheckBox {
                objectName: "monitoringCheck"
                palette.windowText: Theme.text
                text: page.tr("Monitoring", "Monitoring")
                checked: page.vm.micMonitoring
                onToggled: page.vm.micMonitoring = checked
            }
            Label {
                textFormat: Text.PlainText
                objectName: "monitorUnavailableNote"
                visible: page.vm.monitorUnavailable
                color: Theme.danger
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                text: page.tr("MonitorUnavailable", "Monitoring cannot play on this speaker.")
            }
        }

        Item {
            visible: page.vm.isOutputMode
            Layout.fillHeight: true
        }

        // Input.
        ColumnLayout {
            objectName: "inputSection"
            visible: !page.vm.isOutputMode
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8

            Switch {
                objectName: "allMuteSwitch"
                palette.windowText: Theme.text
                text: page.tr("AllMute", "All Mute")
                checked: page.vm.masterMute
                onToggled: page.vm.on_MasterMuteChanged(checked)
            }
            ListView {
                objectName: "inputRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: page.vm.inputDeviceList
                delegate: Rectangle {
                    id: rowItem
                    required property var modelData
                    readonly property var item: modelData
                    readonly property bool shown: (item.isShow && item.isOnline) || item.is3rdDevice
                    objectName: "inputRow_" + item.name
                    width: ListView.view.width
                    height: shown ? rowLayout.implicitHeight + 12 : 0
                    visible: shown
                    color: Theme.surfaceRaised
                    radius: Theme.radius
                    enabled: !page.vm.masterMute

                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.margins: 6
                        spacing: 6
                        Label {
                            textFormat: Text.PlainText
                            text: rowItem.item.name
                            color: Theme.text
                            elide: Text.ElideRight
                            Layout.preferredWidth: 110
                        }
                        Slider {
                            objectName: "inputSlider"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 120
                            from: 0; to: 100; stepSize: 1
                            value: rowItem.item.value
                            onMoved: page.vm.on_InputValudChanged(rowItem.item.micIndex, Math.round(value))
                        }
                        Button {
                            objectName: "inputMuteButton"
                            text: rowItem.item.isMute ? page.tr("Unmute", "Unmute") : page.tr("Mute", "Mute")
                            onClicked: page.vm.on_InputMuteChanged(rowItem.item.micIndex, !rowItem.item.isMute)
                        }
                        ComboBox {
                            objectName: "modeList"
                            // No "Follow Video" for a microphone of another maker.
                            readonly property var modes: rowItem.item.is3rdDevice ? [1, 2] : [0, 1, 2]
                            model: modes.map(m => page.modeText[m])
                            currentIndex: modes.indexOf(Number(rowItem.item.mode))
                            onActivated: index => rowItem.item.mode = modes[index]
                            Layout.preferredWidth: 120
                        }
                        SpinBox {
                            objectName: "delayEditor"
                            enabled: !rowItem.item.isVntp
                            from: 0; to: 300; stepSize: 1
                            value: Math.round(rowItem.item.delay * 100)
                            textFromValue: (v, locale) => (v / 100).toFixed(2) + " s"
                            valueFromText: (text, locale) => Math.round(parseFloat(text) * 100)
                            onValueModified: rowItem.item.delay = value / 100
                            Layout.preferredWidth: 110
                        }
                    }
                }
            }
        }
    }
}
