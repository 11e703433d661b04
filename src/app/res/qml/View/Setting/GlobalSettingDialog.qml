import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The global settings: a menu of pages on the left, the chosen page on the right.
// Opens whenever the view model's globalSettingOpen fires, on its activeSettingMenu.
Popup {
    id: dialog
    objectName: "globalSettingDialog"
    readonly property var vm: typeof cppGlobalViewModel !== "undefined" ? cppGlobalViewModel : null
    readonly property var linkVm: typeof linkAppDownloadVM !== "undefined" ? linkAppDownloadVM : null
    readonly property var menus: ["AspectRatio", "Recording", "LiveStreaming", "RemoteControl", "Language",
                                  "Hotkey", "Feedback", "Display", "About"]
    property string errorText: ""

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }

    component ContactField: VnTextField { width: 274 }
    function showError(key) { errorText = tr(key); errorTimer.restart() }

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(1124, (parent ? parent.width : 1124) - 20)
    height: Math.min(580, (parent ? parent.height : 580) - 20)
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: Theme.radius; color: Theme.background; border.color: Theme.border }

    onClosed: feedbackPage.outcome = ""

    Connections {
        target: dialog.vm
        ignoreUnknownSignals: true
        function onGlobalSettingOpen() { dialog.open() }
        function onSigRequestSelectDirectory(currentPath) {
            folderDialog.currentFolder = currentPath
            folderDialog.open()
        }
        function onSigLogZipReady(zipPath) {
            saveDialog.selectedFile = "file://" + zipPath.substring(zipPath.lastIndexOf("/"))
            saveDialog.open()
        }
        function onSigLogZipFailed(errorType) { dialog.showError(errorType) }
        // The outcome stays on the feedback page until the next report or the dialog closes.
        function onSigFeedbackSubmitted(success, message) {
            feedbackPage.failed = !success
            feedbackPage.outcome = success ? dialog.tr("FeedbackSubmitSuccess")
                                           : (message !== "" ? message : dialog.tr("SendFailed"))
            console.info("[GlobalSettingDialog] feedback outcome: " + feedbackPage.outcome)
            if (success)
                feedbackPage.clearForm()
        }
    }
    Connections {
        target: dialog.linkVm
        ignoreUnknownSignals: true
        function onDownloadFinished(success) { if (!success) dialog.showError("LinkAppDownloadFailedTip") }
    }
    Timer { id: errorTimer; interval: 3000; onTriggered: dialog.errorText = "" }

    FolderDialog {
        id: folderDialog
        onAccepted: if (dialog.vm) dialog.vm.applyRecordFilePath(selectedFolder.toString())
    }
    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        nameFilters: ["Zip (*.zip)"]
        onAccepted: if (dialog.vm) dialog.vm.saveLogZipTo(selectedFile.toString())
    }

    FileDialog {
        id: pictureDialog
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Images (*.png *.jpg *.jpeg *.bmp *.webp)"]
        onAccepted: feedbackPage.addPictures(selectedFiles)
    }

    contentItem: RowLayout {
        spacing: 0
        // Menu
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 200
            color: Theme.surface
            radius: Theme.radius
            Column {
                anchors { fill: parent; margins: 12 }
                spacing: 4
                Text { textFormat: Text.PlainText; text: dialog.tr("Settings"); color: Theme.text; font.pixelSize: Theme.titleSize; bottomPadding: 8 }
                Repeater {
                    model: dialog.menus
                    delegate: Rectangle {
                        required property string modelData
                        objectName: "menu_" + modelData
                        width: parent.width; height: 36; radius: Theme.radius
                        color: dialog.vm && dialog.vm.activeSettingMenu === modelData ? Theme.surfaceRaised : "transparent"
                        Text {
                            textFormat: Text.PlainText
                            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                            text: dialog.tr(modelData); color: Theme.text; font.pixelSize: Theme.fontSize
                        }
                        MouseArea { anchors.fill: parent; onClicked: if (dialog.vm) dialog.vm.changeActiveSettingMenu(modelData) }
                    }
                }
            }
        }
        // Page
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            StackLayout {
                id: pages
                anchors { fill: parent; margins: 24 }
                currentIndex: Math.max(0, dialog.menus.indexOf(dialog.vm ? dialog.vm.activeSettingMenu : "AspectRatio"))

                // Aspect ratio
                Column {
                    objectName: "pageAspectRatio"
                    spacing: 16
                    Text { textFormat: Text.PlainText; text: dialog.tr("AspectRatio"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    Row {
                        spacing: 12
                        Repeater {
                            model: [{ "v": 0, "k": "Landscape" }, { "v": 1, "k": "Portrait" }]
                            delegate: VnButton {
                                required property var modelData
                                objectName: "aspect_" + modelData.v
                                text: dialog.tr(modelData.k)
                                primary: dialog.vm && (modelData.v === 1 ? dialog.vm.isPortrait : dialog.vm.isLandscape)
                                enabled: dialog.vm && !dialog.vm.aspectRatioAnimating
                                onClicked: dialog.vm.changeAspectRatio(modelData.v)
                            }
                        }
                    }
                    // The canvas shape follows the progress: 16:9 at 0, 9:16 at 1.
                    Rectangle {
                        objectName: "aspectPreview"
                        readonly property real p: dialog.vm ? dialog.vm.aspectRatioProgress : 0
                        width: 192 + (108 - 192) * p
                        height: 108 + (192 - 108) * p
                        color: Theme.surfaceRaised; border.color: Theme.accent; radius: 4
                    }
                }
                // Recording
                Column {
                    objectName: "pageRecording"
                    spacing: 16
                    Text { textFormat: Text.PlainText; text: dialog.tr("Recording"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    SettingChoice {
                        width: parent.width
                        title: dialog.tr("SegmentDuration")
                        options: dialog.vm ? dialog.vm.recordSegDurationOptions : []
                        current: dialog.vm ? dialog.vm.recordSegDurationId : 0
                        onChosen: (value) => dialog.vm.changeRecordSegDuration(value)
                    }
                    SettingChoice {
                        width: parent.width
                        title: dialog.tr("RecordQuality")
                        options: dialog.vm ? dialog.vm.recordQualityOptions : []
                        current: dialog.vm ? dialog.vm.recordQualityId : 0
                        onChosen: (value) => dialog.vm.changeRecordQuality(value)
                    }
                    Row {
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            width: 420; elide: Text.ElideMiddle
                            text: dialog.vm ? dialog.vm.recordFilePath : ""
                            color: Theme.textDim; font.pixelSize: Theme.fontSize
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        VnButton { text: dialog.tr("ChangeFolder"); onClicked: dialog.vm.changeRecordFilePath() }
                    }
                }
                // Live streaming
                Column {
                    objectName: "pageLiveStreaming"
                    spacing: 16
                    Text { textFormat: Text.PlainText; text: dialog.tr("LiveStreaming"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    SettingChoice {
                        width: parent.width
                        title: dialog.tr("Resolution")
                        options: dialog.vm ? dialog.vm.liveResolutions : []
                        current: dialog.vm ? dialog.vm.liveResolutionId : 0
                        onChosen: (value) => dialog.vm.changeLiveResolution(value)
                    }
                    SettingChoice {
                        width: parent.width
                        title: dialog.tr("Bitrate")
                        options: dialog.vm ? dialog.vm.liveBitOptions : []
                        current: dialog.vm ? dialog.vm.liveBitrateId : 0
                        onChosen: (value) => dialog.vm.changeLiveBitrate(value)
                    }
                }
                // Remote control: whether a remote's receiver is plugged in.
                Column {
                    objectName: "pageRemoteControl"
                    spacing: 16
                    readonly property bool connected: typeof remoteDeviceVM !== "undefined" && remoteDeviceVM !== null
                                                      && remoteDeviceVM.hasDevice
                    Text { textFormat: Text.PlainText; text: dialog.tr("RemoteControl"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    Text {
                        objectName: "remoteControlNotice"
                        textFormat: Text.PlainText
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: parent.connected ? dialog.tr("RemoteControlConnected") : dialog.tr("RemoteControlNotConnectedTip")
                        color: parent.connected ? Theme.text : Theme.textDim
                        font.pixelSize: Theme.fontSize
                    }
                }
                // Language
                Column {
                    objectName: "pageLanguage"
                    spacing: 16
                    Text { textFormat: Text.PlainText; text: dialog.tr("Language"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    SettingChoice {
                        width: parent.width
                        options: dialog.vm ? dialog.vm.languageOptions : []
                        current: dialog.vm ? dialog.vm.languageId : 0
                        onChosen: (value) => dialog.vm.changeLanguage(value)
                    }
                }
                // Hotkeys
                Column {
                    objectName: "pageHotkey"
                    spacing: 10
                    Text { textFormat: Text.PlainText; text: dialog.tr("Hotkey"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    SettingSwitch {
                        objectName: "hotkeysSwitch"
                        text: dialog.tr("EnableHotkeys")
                        checked: dialog.vm ? dialog.vm.hotkeysEnabled : false
                        onToggled: (value) => dialog.vm.changeHotkeysEnabled(value)
                    }
                    SettingSwitch {
                        objectName: "globalHotkeysSwitch"
                        text: dialog.tr("EnableGlobalHotkeys")
                        checked: dialog.vm ? dialog.vm.globalHotkeysEnabled : false
                        opacity: dialog.vm && dialog.vm.hotkeysEnabled ? 1 : 0.5
                        onToggled: (value) => dialog.vm.changeGlobalHotkeysEnabled(value)
                    }
                    Grid {
                        columns: 2
                        columnSpacing: 40
                        rowSpacing: 6
                        Repeater {
                            model: dialog.vm ? dialog.vm.hotkeyRows : []
                            delegate: Row {
                                required property var modelData
                                spacing: 12
                                Text { textFormat: Text.PlainText; width: 220; text: dialog.tr(modelData.labelKey); color: Theme.textDim; font.pixelSize: Theme.fontSize; elide: Text.ElideRight }
                                Text {
                                    textFormat: Text.PlainText
                                    text: modelData.shortcut + (modelData.range > 0 ? " (1-" + modelData.range + ")" : "")
                                    color: Theme.text; font.pixelSize: Theme.fontSize
                                }
                            }
                        }
                    }
                }
                // Feedback: the report form and the log tools.
                Column {
                    id: feedbackPage
                    objectName: "pageFeedback"
                    spacing: 14
                    // URLs of the chosen pictures, three at most.
                    property var pictures: []
                    readonly property int maxPictures: 3
                    // The last report's outcome.
                    property string outcome: ""
                    property bool failed: false

                    function submit() {
                        outcome = ""
                        dialog.vm.submitFeedback(feedbackText.text, contactJson(), pictures, sendDevice.checked,
                                                 sendLogs.checked, sendCrash.checked)
                    }

                    function addPictures(urls) {
                        const next = pictures.slice()
                        for (let i = 0; i < urls.length && next.length < maxPictures; ++i) {
                            const u = urls[i].toString()
                            if (next.indexOf(u) < 0)
                                next.push(u)
                        }
                        pictures = next
                    }
                    function removePicture(index) {
                        const next = pictures.slice()
                        next.splice(index, 1)
                        pictures = next
                    }
                    function contactJson() {
                        return JSON.stringify({ "email": feedbackEmail.text, "phone": feedbackPhone.text,
                                                "serial_number": feedbackSerial.text,
                                                "purchase_channel": feedbackChannel.text,
                                                "device_model": feedbackModel.text })
                    }
                    function clearForm() {
                        feedbackText.text = ""
                        feedbackEmail.text = ""
                        feedbackPhone.text = ""
                        feedbackSerial.text = ""
                        feedbackChannel.text = ""
                        feedbackModel.text = ""
                        pictures = []
                    }

                    Text { textFormat: Text.PlainText; text: dialog.tr("Feedback"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    TextArea {
                        id: feedbackText
                        objectName: "feedbackDescription"
                        width: 560; height: 96
                        placeholderText: dialog.tr("FeedbackDescription")
                        placeholderTextColor: Theme.textDim
                        color: Theme.text
                        wrapMode: TextEdit.Wrap
                        background: Rectangle { color: Theme.surface; border.color: Theme.border; radius: Theme.radius }
                        onTextChanged: {
                            const clean = dialog.vm ? dialog.vm.filterSpecialCharacters(text) : text
                            if (clean !== text) text = clean
                        }
                    }
                    // The chosen pictures, each with its remove button, then the add tile.
                    Row {
                        objectName: "feedbackPictures"
                        spacing: 10
                        Repeater {
                            model: feedbackPage.pictures
                            delegate: Rectangle {
                                id: thumb
                                required property string modelData
                                required property int index
                                objectName: "feedbackPicture_" + index
                                width: 64; height: 64; radius: Theme.radius
                                color: Theme.surface; border.color: Theme.border; clip: true
                                Image {
                                    objectName: "feedbackPictureImage_" + thumb.index
                                    anchors { fill: parent; margins: 1 }
                                    source: thumb.modelData
                                    fillMode: Image.PreserveAspectCrop
                                    sourceSize: Qt.size(128, 128)
                                    asynchronous: true
                                }
                                Rectangle {
                                    objectName: "feedbackPictureRemove_" + thumb.index
                                    anchors { top: parent.top; right: parent.right; margins: 2 }
                                    width: 18; height: 18; radius: 9
                                    color: Theme.background; border.color: Theme.border
                                    Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "×"; color: Theme.text; font.pixelSize: 12 }
                                    MouseArea { anchors.fill: parent; onClicked: feedbackPage.removePicture(thumb.index) }
                                }
                            }
                        }
                        Rectangle {
                            objectName: "feedbackAddPicture"
                            visible: feedbackPage.pictures.length < feedbackPage.maxPictures
                            width: 64; height: 64; radius: Theme.radius
                            color: Theme.surface; border.color: Theme.border
                            Column {
                                anchors.centerIn: parent
                                Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "+"; color: Theme.text; font.pixelSize: 20 }
                                Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: feedbackPage.pictures.length + "/" + feedbackPage.maxPictures; color: Theme.textDim; font.pixelSize: 11 }
                            }
                            MouseArea { anchors.fill: parent; onClicked: pictureDialog.open() }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: feedbackPage.pictures.length < feedbackPage.maxPictures
                            textFormat: Text.PlainText; text: dialog.tr("AddPicture"); color: Theme.textDim; font.pixelSize: Theme.fontSize
                        }
                    }
                    // Contact details. The address is sent as typed: filtering would change it.
                    Grid {
                        columns: 2
                        rowSpacing: 8; columnSpacing: 12
                        ContactField { id: feedbackEmail; objectName: "feedbackEmail"; placeholderText: dialog.tr("Email") }
                        ContactField { id: feedbackPhone; objectName: "feedbackPhone"; placeholderText: dialog.tr("Phone") }
                        ContactField { id: feedbackSerial; objectName: "feedbackSerial"; placeholderText: dialog.tr("SerialNumber") }
                        ContactField { id: feedbackChannel; objectName: "feedbackChannel"; placeholderText: dialog.tr("PurchaseChannel") }
                        ContactField { id: feedbackModel; objectName: "feedbackModel"; placeholderText: dialog.tr("DeviceModel") }
                    }
                    Row {
                        spacing: 16
                        CheckBox { id: sendDevice; objectName: "feedbackSendDevice"; checked: true; text: dialog.tr("SendDeviceDetails") }
                        CheckBox { id: sendLogs; objectName: "feedbackSendLogs"; checked: true; text: dialog.tr("SendLogs") }
                        CheckBox { id: sendCrash; objectName: "feedbackSendCrash"; checked: true; text: dialog.tr("SendCrashLogs") }
                    }
                    Row {
                        spacing: 12
                        VnButton {
                            objectName: "feedbackSubmit"
                            primary: true
                            text: dialog.tr("Submit")
                            enabled: dialog.vm && !dialog.vm.isSubmittingFeedback && feedbackText.text.trim() !== ""
                            onClicked: feedbackPage.submit()
                        }
                        VnButton {
                            objectName: "downloadLogButton"
                            text: dialog.tr("DownloadLog")
                            enabled: dialog.vm && !dialog.vm.isDownloadingLog
                            onClicked: dialog.vm.downloadLogZip()
                        }
                        VnButton { text: dialog.tr("OpenLogFolder"); onClicked: dialog.vm.openLogFolder() }
                        BusyIndicator {
                            height: 36; width: 36
                            running: dialog.vm && (dialog.vm.isDownloadingLog || dialog.vm.isSubmittingFeedback)
                            visible: running
                        }
                    }
                    Text {
                        objectName: "feedbackOutcome"
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: feedbackPage.outcome !== ""
                        text: feedbackPage.outcome
                        color: feedbackPage.failed ? Theme.danger : Theme.text
                        font.pixelSize: Theme.fontSize
                        wrapMode: Text.Wrap
                    }
                }
                // Display
                Column {
                    objectName: "pageDisplay"
                    spacing: 16
                    Text { textFormat: Text.PlainText; text: dialog.tr("Display"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    Row {
                        spacing: 12
                        Repeater {
                            model: [{ "v": 0, "k": "ThemeLight" }, { "v": 1, "k": "ThemeDark" }]
                            delegate: VnButton {
                                required property var modelData
                                text: dialog.tr(modelData.k)
                                primary: dialog.vm && dialog.vm.themeModeId === modelData.v
                                onClicked: dialog.vm.changeThemeMode(modelData.v)
                            }
                        }
                    }
                }
                // About
                Column {
                    objectName: "pageAbout"
                    spacing: 16
                    Text { textFormat: Text.PlainText; text: dialog.tr("About"); color: Theme.text; font.pixelSize: Theme.titleSize }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "appVersionText"
                        text: "VANTREL STUDIO " + (dialog.vm ? dialog.vm.appVersion : "")
                        color: Theme.textDim; font.pixelSize: Theme.fontSize
                    }
                    VnButton {
                        objectName: "linkAppDownloadButton"
                        text: dialog.tr("DownloadLinkApp")
                        enabled: dialog.linkVm && !dialog.linkVm.downloading
                        onClicked: dialog.linkVm.startDownload()
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "settingErrorText"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                visible: dialog.errorText !== ""
                text: dialog.errorText
                color: Theme.danger; font.pixelSize: Theme.fontSize
            }
            Text {
                textFormat: Text.PlainText
                anchors { top: parent.top; right: parent.right; margins: 12 }
                objectName: "settingClose"
                text: "✕"; color: Theme.textDim; font.pixelSize: 18
                MouseArea { anchors.fill: parent; onClicked: dialog.close() }
            }
        }
    }
}
