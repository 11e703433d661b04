import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The beauty panel: a tab row with a second row and one slider for the beauty group
// and for the face group. "None" switches a group off and disables its slider.
Rectangle {
    id: panel
    objectName: "beautyPanel"
    color: palette_.surface
    radius: 8
    implicitWidth: Math.max(360, content.implicitWidth + 32)
    implicitHeight: content.implicitHeight + 32

    property var vm: beautyFileterVM
    signal closeRequested()

    readonly property var beautyTabs: ["None", "Smooth", "Whiten", "Sharpen", "Clarity"]
    readonly property var whitenTabs: ["Natural", "Fair", "Rosy", "Ruddy"]
    readonly property var faceTabs: ["None", "Slimming", "Eyelid"]
    readonly property var slimTabs: ["Natural", "Goddess", "MaleGod"]
    readonly property var english: ({ "MaleGod": "Male God", "Eyelid": "Eyes" })

    readonly property var whitenKeys: ["beautyWhitenNatural", "beautyWhitenFair", "beautyWhitenRosy",
                                       "beautyWhitenRuddy"]
    readonly property var slimKeys: ["delicateFeaturesFaceFaceslimmingFaceslimming",
                                     "delicateFeaturesFaceFaceslimmingGoddess",
                                     "delicateFeaturesFaceFaceslimmingMalegod"]
    // The strength that the current tab and second-row choice show; empty on "None".
    readonly property string beautyKey: ["", "beautySmooth", whitenKeys[vm.beautyWhitenSelect] || "",
                                         "beautySharpen", "beautyClarity"][vm.beautySelect] || ""
    readonly property string faceKey: ["", slimKeys[vm.delicateFeaturesFaceFaceslimmingSelect] || "",
                                       "delicateFeaturesEyelidSize"][vm.delicateFeaturesSelect] || ""

    QtObject {
        id: palette_
        readonly property color surface: "#2a2b31"
        readonly property color surfaceRaised: "#34353c"
        readonly property color text: "#e8e8ec"
        readonly property color textDim: "#a4a5ad"
        readonly property color accent: "#8f6bff"
    }

    function tr(key) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : (english[key] !== undefined ? english[key] : key)
    }

    component TabRow: Row {
        id: row
        property string prefix
        property var keys: []
        property int current: 0
        signal picked(int index)
        spacing: 6
        Repeater {
            model: row.keys
            delegate: Button {
                required property int index
                required property string modelData
                objectName: row.prefix + "_" + modelData
                text: panel.tr(modelData)
                readonly property bool selected: row.current === index
                implicitHeight: 28
                font.pixelSize: 12
                highlighted: selected
                onClicked: row.picked(index)
            }
        }
    }

    component StrengthSlider: RowLayout {
        id: strength
        property string key
        property alias slider: control
        Slider {
            id: control
            objectName: strength.objectName + "Control"
            Layout.fillWidth: true
            from: 0
            to: 100
            stepSize: 1
            enabled: strength.key !== ""
            value: strength.key !== "" ? panel.vm[strength.key] : 0
            onMoved: if (strength.key !== "") panel.vm[strength.key] = Math.round(value)
        }
        Text {
            textFormat: Text.PlainText
            Layout.preferredWidth: 32
            horizontalAlignment: Text.AlignRight
            text: strength.key !== "" ? Math.round(control.value) : ""
            color: palette_.textDim
            font.pixelSize: 12
        }
    }

    ColumnLayout {
        id: content
        anchors { fill: parent; margins: 16 }
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: panel.tr("Beauty")
                color: palette_.text
                font.pixelSize: 16
                font.bold: true
            }
            Button {
                objectName: "beautyPanelClose"
                text: "\u2715"
                flat: true
                onClicked: panel.closeRequested()
            }
        }

        TabRow {
            objectName: "beautyTabs"
            prefix: "beautyTab"
            keys: panel.beautyTabs
            current: panel.vm.beautySelect
            onPicked: index => panel.vm.beautySelect = index
        }
        TabRow {
            objectName: "whitenTabs"
            prefix: "whitenTab"
            visible: panel.vm.beautySelect === 2
            keys: panel.whitenTabs
            current: panel.vm.beautyWhitenSelect
            onPicked: index => panel.vm.beautyWhitenSelect = index
        }
        StrengthSlider {
            objectName: "beautySlider"
            Layout.fillWidth: true
            key: panel.beautyKey
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: palette_.surfaceRaised }

        Text {
            textFormat: Text.PlainText
            text: panel.tr("Face")
            color: palette_.text
            font.pixelSize: 14
        }
        TabRow {
            objectName: "faceTabs"
            prefix: "faceTab"
            keys: panel.faceTabs
            current: panel.vm.delicateFeaturesSelect
            onPicked: index => panel.vm.delicateFeaturesSelect = index
        }
        TabRow {
            objectName: "slimTabs"
            prefix: "slimTab"
            visible: panel.vm.delicateFeaturesSelect === 1
            keys: panel.slimTabs
            current: panel.vm.delicateFeaturesFaceFaceslimmingSelect
            onPicked: index => panel.vm.delicateFeaturesFaceFaceslimmingSelect = index
        }
        StrengthSlider {
            objectName: "faceSlider"
            Layout.fillWidth: true
            key: panel.faceKey
        }
    }
}
