import QtQuick
import QtQuick.Window
import QtTest

// The audio page laid out as in the main window, at its initial and its minimum size.
Item {
    id: root
    width: 1440
    height: 760

    Rectangle {
        id: windowArea
        width: root.width
        height: root.height
        color: "#1e1f24"
        Loader {
            id: pageLoader
            anchors { left: parent.left; top: parent.top; leftMargin: 180; topMargin: 16 }
            source: "qrc:/qml/Page/AudioPage.qml"
        }
    }

    TestCase {
        name: "AudioPage"
        when: windowShown

        function find(parent, name) {
            const item = findChild(parent, name)
            verify(item !== null, name)
            return item
        }
        function page() { return pageLoader.item }
        // The list makes its rows once the section's layout has given it a height, which
        // comes with a later frame.
        function row(name) {
            tryVerify(function() { return findChild(page(), "inputRow_" + name) !== null }, 5000, "inputRow_" + name)
            return findChild(page(), "inputRow_" + name)
        }

        function test_1_output_section() {
            verify(audioVM.isOutputMode)
            verify(find(page(), "outputSection").visible)
            const list = find(page(), "speakerList")
            compare(list.currentText, audioVM.outputDeviceSelect)
            verify(audioVM.outputDeviceSelect.startsWith("Follow System("))
            mouseClick(find(page(), "outputMuteButton"))
            verify(audioVM.outputMute)
            compare(audioVM.outputSoundValue, 0)
            mouseClick(find(page(), "outputMuteButton"))
            verify(!audioVM.outputMute)
            compare(audioVM.outputSoundValue, 100)
            mouseClick(find(page(), "monitoringCheck"))
            verify(probe.monitoring())
            verify(!find(page(), "monitorUnavailableNote").visible)
            audioVM.monitorUnavailable = true
            verify(find(page(), "monitorUnavailableNote").visible)
            audioVM.monitorUnavailable = false
        }

        function test_2_input_rows() {
            mouseClick(find(page(), "inputSectionButton"))
            verify(!audioVM.isOutputMode)
            verify(find(page(), "inputSection").visible)
            verify(row("Cam A").visible)
            verify(!row("Cam B").visible, "an offline camera has no row")
            verify(row("Desk Mic").visible)
            // A microphone of another maker has no "Follow Video".
            compare(find(row("Desk Mic"), "modeList").count, 2)
            compare(find(row("Cam A"), "modeList").count, 3)
            verify(!find(row("Cam W"), "delayEditor").enabled)
            verify(find(row("Cam A"), "delayEditor").enabled)

            const mute = find(row("Cam A"), "inputMuteButton")
            mute.clicked()
            compare(probe.lastVolumeMic(), 1)
            compare(probe.lastVolume(), 0)
            verify(audioVM.inputDeviceList[0].isMute)
            mute.clicked()
            compare(probe.lastVolume(), 100)

            const delay = find(row("Cam A"), "delayEditor")
            delay.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(probe.lastDelay(), 0.01)
        }

        function test_3_all_mute() {
            mouseClick(find(page(), "allMuteSwitch"))
            verify(audioVM.masterMute)
            verify(!row("Cam A").enabled)
            tryVerify(function() { return audioVM.inputDeviceList[0].value === 0 }, 5000)
            mouseClick(find(page(), "allMuteSwitch"))
            verify(!audioVM.masterMute)
            verify(row("Cam A").enabled)
            tryVerify(function() { return audioVM.inputDeviceList[0].value === 100 }, 5000)
        }

        function shoot(w, h, name) {
            root.width = w
            root.height = h
            waitForRendering(windowArea)
            const img = grabImage(windowArea)
            verify(img.width === w && img.height === h, name)
            img.save(probe.screenshotDir() + "/" + name)
        }

        function test_4_screenshots() {
            shoot(1440, 760, "audio_page_input_1440x760.png")
            shoot(1124, 580, "audio_page_input_1124x580.png")
            verify(page().x + page().width <= 1124, "the page fits at the minimum width")
            mouseClick(find(page(), "outputSectionButton"))
            shoot(1124, 580, "audio_page_output_1124x580.png")
        }
    }
}
