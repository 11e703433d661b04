import QtQuick
import QtQuick.Window
import QtTest

// The panel and the indicator laid out as in the main window, at its initial and its
// minimum size.
Item {
    id: root
    width: 1440
    height: 760

    Rectangle {
        id: windowArea
        width: root.width
        height: root.height
        color: "#1e1f24"

        Column {
            anchors { left: parent.left; top: parent.top; margins: 16 }
            spacing: 8
            Loader { id: indicatorLoader; source: "qrc:/qml/View/PerfIndicator.qml" }
        }
        Loader {
            id: panelLoader
            anchors { left: parent.left; top: parent.top; leftMargin: 180; topMargin: 16 }
            source: "qrc:/qml/Page/BeautyPanel.qml"
        }
    }

    TestCase {
        name: "BeautyPanel"
        when: windowShown

        function find(name) {
            const item = findChild(panelLoader.item, name)
            verify(item !== null, name)
            return item
        }

        function click(name) {
            const b = find(name)
            verify(b.visible, name + " visible")
            mouseClick(b)
        }

        function nudge(sliderName, steps) {
            const s = find(sliderName + "Control")
            s.forceActiveFocus()
            for (let i = 0; i < Math.abs(steps); ++i)
                keyClick(steps < 0 ? Qt.Key_Left : Qt.Key_Right)
        }

        function shoot(w, h, name) {
            root.width = w
            root.height = h
            root.Window.window.width = w
            root.Window.window.height = h
            tryCompare(root.Window.window, "height", h)
            waitForRendering(windowArea)
            const panel = panelLoader.item
            verify(panel.y + panel.height <= h, "panel fits " + w + "x" + h)
            verify(panel.x + panel.width <= w)
            for (const name of ["beautyTab_Clarity", "beautyPanelClose", "faceSliderControl"]) {
                const item = find(name)
                const corner = item.mapToItem(panel, item.width, item.height)
                verify(corner.x <= panel.width - 8 && corner.y <= panel.height - 8, name + " inside the panel")
            }
            const img = grabImage(windowArea)
            compare(img.width, w)
            img.save(probe.screenshotDir() + "/" + name)
        }

        function test_1_smoothAt55() {
            const vm = beautyFileterVM
            compare(vm.beautySelect, 0)
            verify(!find("beautySliderControl").enabled)
            click("beautyTab_Smooth")
            compare(vm.beautySelect, 1)
            verify(vm.beautyEnabled)
            verify(find("beautySliderControl").enabled)
            compare(find("beautySliderControl").value, 60)
            nudge("beautySlider", -5)
            compare(vm.beautySmooth, 55)
            const p = probe.lastPush()
            compare(p.smooth_enable, true)
            compare(p.smooth_value, 55)
        }

        function test_2_secondRows() {
            const vm = beautyFileterVM
            verify(!find("whitenTab_Rosy").visible)
            click("beautyTab_Whiten")
            click("whitenTab_Rosy")
            compare(vm.beautyWhitenSelect, 2)
            nudge("beautySlider", 3)
            compare(vm.beautyWhitenRosy, 33)
            compare(vm.beautyWhitenNatural, 30)
            compare(probe.lastPush().whiten_type, 2)
            compare(probe.lastPush().whiten_value, 33)

            click("faceTab_Slimming")
            click("slimTab_MaleGod")
            nudge("faceSlider", 2)
            compare(vm.delicateFeaturesFaceFaceslimmingMalegod, 32)
            compare(probe.lastPush().slim_face_type, 2)
            compare(probe.lastPush().slim_face_value, 32)
            click("faceTab_Eyelid")
            verify(!find("slimTab_MaleGod").visible)
            compare(find("faceSliderControl").value, 30)
        }

        function test_3_indicator() {
            const ind = indicatorLoader.item
            const content = findChild(ind, "perfContent")
            probe.setStream(false, 0, 0)
            verify(!content.visible)
            probe.setStream(true, 30, 30)
            verify(content.visible)
            compare(findChild(ind, "perfTitle").text, "Good")
            compare(findChild(ind, "perfFigures").text, "100% \u00b7 30.0 fps")
            compare(String(findChild(ind, "perfBall").color), "#3ccf6e")
            probe.setStream(true, 24, 30)
            compare(findChild(ind, "perfTitle").text, "Limited")
            probe.setStream(true, 12, 30)
            compare(findChild(ind, "perfTitle").text, "Poor")
            probe.setStream(true, 30, 30)
        }

        function test_4_screenshots() {
            click("beautyTab_Whiten")
            click("beautyTab_Whiten")  // a second click keeps the tab
            click("faceTab_Slimming")
            verify(find("beautyTab_Whiten").selected)
            verify(!find("beautyTab_Smooth").selected)
            verify(find("slimTab_MaleGod").selected)
            shoot(1440, 760, "beauty_panel_1440x760.png")
            shoot(1124, 580, "beauty_panel_1124x580.png")
        }

        function test_5_noneInBothRows() {
            const vm = beautyFileterVM
            click("beautyTab_None")
            click("faceTab_None")
            verify(!vm.isBeautyFilterActive)
            verify(!find("beautySliderControl").enabled)
            verify(!find("faceSliderControl").enabled)
            const p = probe.lastPush()
            compare(p.smooth_enable, false)
            compare(p.whiten_enable, false)
            compare(p.slim_face_enable, false)
            compare(p.big_eye_enable, false)
        }
    }
}
