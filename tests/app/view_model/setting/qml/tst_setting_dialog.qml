import QtQuick
import QtQuick.Window
import QtTest

// The settings dialog in a window of the main window's minimum size: opening from the
// view model's signal, the canvas orientation switch, one choice, every page shot.
Item {
    id: root
    width: 1124
    height: 580

    Loader { id: upgradeLoader; anchors.fill: parent; source: "qrc:/qml/View/Setting/UpgradeDialogs.qml" }
    Loader { id: dialogLoader; anchors.fill: parent; source: "qrc:/qml/View/Setting/GlobalSettingDialog.qml" }

    TestCase {
        name: "SettingDialog"
        when: windowShown

        function find(name) {
            const item = findChild(dialogLoader.item.contentItem, name)
            verify(item !== null, name)
            return item
        }

        function test_1_opensOnTheSignal() {
            verify(!dialogLoader.item.visible)
            cppGlobalViewModel.globalSettingOpen()
            tryVerify(() => dialogLoader.item.opened)
            compare(dialogLoader.item.width, 1104)
        }

        function test_2_portraitAnimatesThenStores() {
            const portrait = find("aspect_1")
            compare(cppGlobalViewModel.aspectRatioProgress, 0.0)
            mouseClick(portrait)
            verify(cppGlobalViewModel.aspectRatioAnimating)
            verify(!portrait.enabled, "disabled while animating")
            tryCompare(cppGlobalViewModel, "aspectRatioProgress", 1.0, 3000)
            tryCompare(cppGlobalViewModel, "isPortraitApplied", true, 3000)
            compare(probe.storedAspect(), 1)
            const shape = find("aspectPreview")
            verify(shape.height > shape.width, "the canvas shape turned portrait")
            verify(portrait.enabled)
        }

        function test_3_recordingChoice() {
            cppGlobalViewModel.changeActiveSettingMenu("Recording")
            const choice = find("pageRecording")
            waitForRendering(choice)
            const item = findChild(choice, "choice_900")
            verify(item !== null)
            mouseClick(item)
            compare(cppGlobalViewModel.recordSegDurationId, 900)
            compare(probe.storedSegment(), 900)
            verify(item.selected)
        }

        function test_4_everyPage() {
            const keys = ["AspectRatio", "Recording", "LiveStreaming", "RemoteControl", "Language", "Hotkey",
                          "Feedback", "Display", "About"]
            for (const key of keys) {
                cppGlobalViewModel.changeActiveSettingMenu(key)
                const page = find("page" + key)
                tryVerify(() => page.visible, 2000, key)
                waitForRendering(dialogLoader.item.contentItem)
                const image = grabImage(root)
                image.save(probe.screenshotDir() + "/setting_" + key + ".png")
            }
        }

        function test_6_forcedUpdateCannotBeDismissed() {
            dialogLoader.item.close()
            probe.offerForcedUpdate()
            const prompt = findChild(upgradeLoader.item, "newVersionDialog")
            tryVerify(() => prompt.opened)
            compare(appUpgradeVM.displayVersion, "9.9.9")
            verify(!findChild(prompt.contentItem, "newVersionLater").visible, "no way out while forced")
            keyClick(Qt.Key_Escape)
            verify(prompt.visible)
            mouseClick(findChild(prompt.contentItem, "newVersionUpgrade"))
            const download = findChild(upgradeLoader.item, "downloadDialog")
            tryVerify(() => download.opened)
            verify(!findChild(download.contentItem, "downloadCancel").visible)
            waitForRendering(upgradeLoader.item)
            grabImage(root).save(probe.screenshotDir() + "/setting_UpgradeForced.png")
        }

        function test_5_linkFailureTip() {
            cppGlobalViewModel.changeActiveSettingMenu("About")
            mouseClick(find("linkAppDownloadButton"))
            tryVerify(() => find("settingErrorText").visible, 5000)
        }
    }
}
