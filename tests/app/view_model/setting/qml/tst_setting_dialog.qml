import QtQuick
import QtQuick.Window
import QtTest

// The settings dialog in a window of the main window's minimum size: opening from the
// view model's signal, the canvas orientation switch, one choice, every page shot, the
// feedback form sent to the fake cloud (shot at the minimum size and at 1440x760).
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

        function resizeTo(w, h) {
            root.Window.window.width = w
            root.Window.window.height = h
            root.width = w
            root.height = h
            tryCompare(root.Window.window, "width", w)
            waitForRendering(dialogLoader.item.contentItem)
        }

        // The page's items lie inside the dialog with its margins kept.
        function verifyInside(page, names, size) {
            const d = dialogLoader.item
            for (const name of names) {
                const item = find(name)
                const p = item.mapToItem(d.contentItem, 0, 0)
                verify(p.x >= 200 + 24 - 1 && p.x + item.width <= d.width - 24 + 1, name + " across at " + size)
                verify(p.y >= 24 - 1 && p.y + item.height <= d.height - 24 + 1, name + " down at " + size)
            }
        }

        function test_5b_feedbackFormPicturesAndContact() {
            cppGlobalViewModel.changeActiveSettingMenu("Feedback")
            const page = find("pageFeedback")
            tryVerify(() => page.visible, 2000)
            const red = probe.writePicture("red.png", "#d03030")
            const green = probe.writePicture("green.png", "#30c050")
            const blue = probe.writePicture("blue.png", "#3060e0")
            const yellow = probe.writePicture("yellow.png", "#e0c020")
            verify(red !== "" && green !== "" && blue !== "" && yellow !== "")
            // Three at most, each once.
            page.addPictures([red, green])
            page.addPictures([green, blue, yellow])
            compare(JSON.stringify(page.pictures), JSON.stringify([red, green, blue]))
            verify(!find("feedbackAddPicture").visible, "no add tile at three")
            // The row places the new thumbnails at its next polish.
            waitForItemPolished(find("feedbackPictures"))
            mouseClick(find("feedbackPictureRemove_1"))
            compare(JSON.stringify(page.pictures), JSON.stringify([red, blue]))
            verify(find("feedbackAddPicture").visible)
            page.addPictures([yellow])

            find("feedbackDescription").text = "The picture freezes"
            find("feedbackEmail").text = "user@example.invalid"
            find("feedbackPhone").text = " +49 30 1234 "
            find("feedbackSerial").text = "VN2024X1"
            find("feedbackChannel").text = "Online shop"
            find("feedbackModel").text = "R4720"
            find("feedbackSendLogs").checked = false
            find("feedbackSendCrash").checked = false
            const names = ["feedbackDescription", "feedbackPicture_2", "feedbackEmail", "feedbackPhone",
                           "feedbackSerial", "feedbackChannel", "feedbackModel", "feedbackSendCrash",
                           "feedbackSubmit"]
            for (const size of [[1124, 580], [1440, 760]]) {
                resizeTo(size[0], size[1])
                for (let i = 0; i < 3; ++i)
                    tryCompare(find("feedbackPictureImage_" + i), "status", Image.Ready)
                verifyInside(page, names, size.join("x"))
                grabImage(root).save(probe.screenshotDir() + "/setting_FeedbackForm_" + size.join("x") + ".png")
            }
            resizeTo(1124, 580)

            // The contact the page hands over: the four fields the report carries and the device model.
            const contact = JSON.parse(page.contactJson())
            compare(JSON.stringify(Object.keys(contact).sort()),
                    JSON.stringify(["device_model", "email", "phone", "purchase_channel", "serial_number"]))
            compare(contact.device_model, "R4720")
            compare(contact.serial_number, "VN2024X1")
            mouseClick(find("feedbackSubmit"))
            verify(cppGlobalViewModel.isSubmittingFeedback)
            tryCompare(cppGlobalViewModel, "isSubmittingFeedback", false, 60000)
            const reports = probe.reports()
            compare(reports.length, 1)
            const r = reports[0]
            compare(r.description, "The picture freezes")
            compare(r.email, "user@example.invalid")
            compare(r.phone, "+49 30 1234")
            compare(r.serialNumber, "VN2024X1")
            compare(r.purchaseChannel, "Online shop")
            compare(r.imgUrls.length, 3)
            compare(probe.uploads(), 3)
            // Sent: the form is empty again.
            compare(page.pictures.length, 0)
            compare(find("feedbackPhone").text, "")
            compare(find("feedbackModel").text, "")
            compare(find("feedbackDescription").text, "")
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
