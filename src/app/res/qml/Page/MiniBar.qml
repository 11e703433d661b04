import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import "qrc:/qml/Theme"
import "qrc:/qml/State"

// The compact bar: the output controls in a small window of their own while the main
// window is hidden. Its close button brings the main window back; only the application's
// quit closes it. A start that needs a dialog answered goes back to the main window, where
// the dialog opens.
Window {
    id: bar
    objectName: "miniBar"
    // A tool window of a fixed size: a title and a close button, no maximize or minimize.
    flags: Qt.Tool | Qt.WindowStaysOnTopHint | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: Theme.background
    transientParent: null

    readonly property var lives: liveVM.liveList
    property bool liveOpen: false
    // The live destinations are set up on the main window's live page.
    signal livePageRequested()

    function tr(key, english) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : english
    }

    // A fixed size that follows the content: the limits are opened before the new size is
    // asked for, so the window manager never holds the window to the old one.
    readonly property size fitSize: Qt.size(Math.max(row.implicitWidth, liveOpen ? liveColumn.implicitWidth : 0) + 24,
                                            row.implicitHeight + 20 + (liveOpen ? liveColumn.implicitHeight + 10 : 0))
    function fit() {
        minimumWidth = 0
        minimumHeight = 0
        maximumWidth = 16777215
        maximumHeight = 16777215
        width = fitSize.width
        height = fitSize.height
        minimumWidth = width
        maximumWidth = width
        minimumHeight = height
        maximumHeight = height
    }
    onFitSizeChanged: fit()
    Component.onCompleted: fit()

    // Where the user leaves it, for the next opening and the next start.
    function keepPlace() {
        if (visible && typeof windowPlaces !== "undefined")
            windowPlaces.setPlace("miniBar", Qt.rect(x, y, width, height))
    }
    onXChanged: keepPlace()
    onYChanged: keepPlace()

    onVisibleChanged: {
        liveOpen = false
        console.info("[MiniMode] bar " + (visible ? "shown" : "hidden"))
        applyAppearance()
    }

    // The window tells the desktop its dark or light variant when shown and when the theme
    // changes (1 is the dark theme).
    function applyAppearance() {
        if (visible && typeof titleExpandWindow !== "undefined" && typeof cppGlobalViewModel !== "undefined")
            titleExpandWindow.configWindowThemeAppearance(bar, cppGlobalViewModel.themeModeId === 1)
    }
    Connections {
        target: typeof cppGlobalViewModel !== "undefined" ? cppGlobalViewModel : null
        function onThemeModeIdChanged() { bar.applyAppearance() }
    }

    onClosing: close => {
        if (cppGlobalViewModel.appQuitting)
            return
        close.accepted = false
        MiniModeState.leave()
    }

    // A button as wide as the widest of its texts, so that the bar keeps its size and its
    // buttons their places while a recording's time runs or a state mark comes and goes.
    component SteadyButton: Button {
        id: steady
        property var texts: []
        // Measured without writing a property: a binding that wrote one would read it back.
        FontMetrics { id: metrics; font: steady.font }
        function widest() {
            let w = 0
            for (const t of steady.texts)
                w = Math.max(w, Math.ceil(metrics.advanceWidth(t)))
            return w
        }
        Layout.preferredWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                        leftPadding + rightPadding + widest() + 4)
    }

    RowLayout {
        id: row
        x: 12
        y: 10
        spacing: 8
        SteadyButton {
            objectName: "miniRecordButton"
            // The time as hours, minutes and seconds: its widest form is all eights.
            texts: [bar.tr("RecordButtonText", "Record"), bar.tr("StopRecord", "Stop") + " 88:88:88"]
            text: recordVM.recording ? bar.tr("StopRecord", "Stop") + " " + recordVM.recordingDateTime
                                     : bar.tr("RecordButtonText", "Record")
            onClicked: outputFlowVM.toggleRecording()
        }
        SteadyButton {
            objectName: "miniLiveButton"
            texts: [bar.tr("LiveText", "Live") + " ● ▴", bar.tr("LiveText", "Live") + " ● ▾"]
            text: bar.tr("LiveText", "Live") + (liveVM.havePlaying ? " ●" : "") + (bar.liveOpen ? " ▴" : " ▾")
            checked: bar.liveOpen
            onClicked: bar.liveOpen = !bar.liveOpen
        }
        SteadyButton {
            objectName: "miniVcamButton"
            texts: [bar.tr("VirtualCamera", "Virtual camera") + " ●"]
            text: bar.tr("VirtualCamera", "Virtual camera") + (vCameraVM.running ? " ●" : "")
            onClicked: outputFlowVM.toggleVcam()
        }
        Button {
            objectName: "miniMuteButton"
            text: bar.tr("AllMute", "All Mute")
            checkable: true
            checked: audioVM.masterMute
            onClicked: audioVM.on_MasterMuteChanged(!audioVM.masterMute)
        }
        Button {
            objectName: "miniBackButton"
            text: bar.tr("Back", "Back")
            onClicked: MiniModeState.leave()
        }
    }

    // The live destinations: each started or stopped from here; none yet, a way to add one.
    ColumnLayout {
        id: liveColumn
        objectName: "miniLiveList"
        visible: bar.liveOpen
        x: 12
        y: row.y + row.implicitHeight + 10
        width: Math.max(implicitWidth, row.implicitWidth)
        spacing: 6
        Repeater {
            model: bar.lives
            delegate: Button {
                required property var modelData
                required property int index
                objectName: "miniLiveItem" + index
                Layout.fillWidth: true
                text: Theme.noMnemonic(modelData.name + (modelData.playing ? " ● " + modelData.playTimeStr : ""))
                onClicked: outputFlowVM.toggleLive(index)
            }
        }
        Button {
            objectName: "miniAddLiveButton"
            visible: bar.lives.length === 0
            Layout.fillWidth: true
            text: bar.tr("AddPlatform", "Add a platform")
            onClicked: bar.livePageRequested()
        }
    }

    Connections {
        target: recordVM
        enabled: bar.visible
        function onSigRecordFpsLimitConfirmRequired() { MiniModeState.leave() }
    }
    Connections {
        target: outputFlowVM
        enabled: bar.visible
        function onSigVcamExtensionGuideRequired() { MiniModeState.leave() }
        function onSigVcamRestartRequired() { MiniModeState.leave() }
        function onSigLandscapeTipsRequired() { MiniModeState.leave() }
    }
}
