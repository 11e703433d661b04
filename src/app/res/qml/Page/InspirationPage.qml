import QtCore
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

// The inspiration page: pick a scene card or fill the custom form (stage 0), wait for
// the script (stage 1), then read, edit, save, copy, regenerate or export it (stage 2).
Rectangle {
    id: page
    objectName: "inspirationPage"
    color: palette_.background

    property var vm: inspirationSceneVM
    property int stage: 0
    property bool regenerating: false
    property int currentTab: 0
    property alias exportDialog: saveDialog
    signal closeRequested()

    readonly property var tabKeys: ["Summary", "Story", "Structure", "InspirationSceneTab",
                                    "InspirationScriptTab", "Storyboard"]
    readonly property var tabEnglish: ["Summary", "Story", "Structure", "Scenes", "Script", "Storyboard"]
    readonly property var sceneEnglish: ({
        "SceneRandomTry": "Surprise Me", "ScenePetHealing": "Healing Pets", "SceneWorkplaceResonance": "Work Life",
        "SceneTravelStory": "Travel Story", "SceneCampusYouth": "Campus Youth", "SceneBrandWarmth": "Brand Story",
        "SceneMysteryTwist": "Mystery Twist", "SceneFamilyLove": "Family Love", "SceneTechSeed": "Tech Seed",
        "SceneCharityDoc": "Charity Documentary", "Custom": "Custom", "AutoMatchDuration": "Auto-matched duration"
    })

    QtObject {
        id: palette_
        readonly property color background: "#1e1f24"
        readonly property color surface: "#2a2b31"
        readonly property color surfaceRaised: "#34353c"
        readonly property color text: "#e8e8ec"
        readonly property color textDim: "#a4a5ad"
        readonly property color accent: "#8f6bff"
        readonly property color ink: "#26232f"
    }

    // A translation key's text; the English fallback when the key has none.
    function tr(key, english) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : (english !== undefined ? english : key)
    }

    // A failure stays until the next generation starts; other notices go after 3 s.
    function showToast(key, english, lasting) {
        toastText.text = tr(key, english)
        toast.visible = true
        if (lasting)
            toastTimer.stop()
        else
            toastTimer.restart()
    }

    // A failed generation: no network, or the general failure.
    function showFailure(key) {
        console.info("[InspirationPage] generation failed: " + key)
        showToast(key, key === "PleaseCheckNetwork" ? "No network" : "Generation failed, please try again", true)
    }

    function startCommon(index) {
        regenerating = false
        vm.generateFromCommonSelect(index)
        stage = 1
    }

    function selectedKeys(group) {
        const out = []
        for (let i = 0; i < optionModel.count; ++i) {
            const o = optionModel.get(i)
            if (o.group === group && o.selected)
                out.push(o.key)
        }
        return out
    }

    function firstSelected(group) {
        const keys = selectedKeys(group)
        return keys.length > 0 ? keys[0] : ""
    }

    function startCustom() {
        regenerating = false
        vm.generateCustomScript(themeField.text, firstSelected("contentType"), firstSelected("platform"),
                                firstSelected("duration"), selectedKeys("genre"), selectedKeys("style"),
                                selectedKeys("shooting"), extraField.text)
        stage = 1
    }

    function regenerate() {
        regenerating = true
        vm.regenerateScript()
        stage = 1
    }

    function toggleOption(index) {
        const o = optionModel.get(index)
        const single = o.group === "contentType" || o.group === "platform" || o.group === "duration"
        if (single) {
            for (let i = 0; i < optionModel.count; ++i)
                if (optionModel.get(i).group === o.group)
                    optionModel.setProperty(i, "selected", i === index)
        } else {
            optionModel.setProperty(index, "selected", !o.selected)
        }
    }

    function exportTo(url, pdf) {
        if (pdf)
            vm.exportPdf(url)
        else
            vm.exportMarkdown(url)
    }

    function loadTab(i) {
        currentTab = i
        editor.loading = true
        editor.text = vm.tabContentForIndex(i)
        editor.loading = false
    }

    function saveCurrentTab() {
        vm.saveTabContent(currentTab, editor.text)
    }

    onStageChanged: {
        if (stage === 1) {
            toast.visible = false
            fallback.restart()
        } else {
            fallback.stop()
        }
        if (stage === 2)
            loadTab(currentTab)
    }

    onVisibleChanged: if (visible && !vm.hasLoadedScenes) vm.refreshScenes()
    Component.onCompleted: if (visible && !vm.hasLoadedScenes) vm.refreshScenes()

    Connections {
        target: page.vm
        function onGenerationFinished(success, error) {
            if (page.stage !== 1)
                return
            if (success) {
                page.stage = 2
            } else {
                page.stage = page.regenerating ? 2 : 0
                page.showFailure(page.vm.generationFailureKey(error))
            }
        }
        function onScriptResultChanged() {
            if (page.stage === 2 && !editor.activeFocus)
                page.loadTab(page.currentTab)
        }
        function onExportFailed(errorType) {
            if (errorType === "NotEnoughDiskSpace")
                page.showToast("NotEnoughDiskSpace", "Not enough disk space")
            else
                page.showToast("PermissionDenied", "Permission denied")
        }
        function onRefreshFailed(error) {
            console.warn("scene refresh failed:", error)
        }
    }

    Timer {
        id: fallback
        objectName: "generationFallback"
        interval: 120000
        onTriggered: {
            if (page.stage !== 1)
                return
            page.stage = page.regenerating ? 2 : 0
            page.showFailure("AIModelGenerationFailed")
        }
    }

    // The option keys of the custom form, one list for every group.
    ListModel {
        id: optionModel
        ListElement { group: "contentType"; key: "ContentTypeShortVideoStory"; english: "Short video story"; selected: true }
        ListElement { group: "contentType"; key: "ContentTypeVlog"; english: "Vlog"; selected: false }
        ListElement { group: "contentType"; key: "ContentTypeProductReview"; english: "Product review"; selected: false }
        ListElement { group: "platform"; key: "PlatformXiaohongshu"; english: "Xiaohongshu"; selected: true }
        ListElement { group: "platform"; key: "PlatformDouyin"; english: "Douyin"; selected: false }
        ListElement { group: "platform"; key: "PlatformYouTube"; english: "YouTube"; selected: false }
        ListElement { group: "duration"; key: "DurationUnder1Min"; english: "Under 1 min"; selected: false }
        ListElement { group: "duration"; key: "Duration1To3Min"; english: "1-3 min"; selected: true }
        ListElement { group: "duration"; key: "DurationOver3Min"; english: "Over 3 min"; selected: false }
        ListElement { group: "genre"; key: "GenreLifeFlow"; english: "Slice of life"; selected: false }
        ListElement { group: "genre"; key: "GenreComedy"; english: "Comedy"; selected: false }
        ListElement { group: "genre"; key: "GenreSuspense"; english: "Suspense"; selected: false }
        ListElement { group: "style"; key: "StyleRealistic"; english: "Realistic"; selected: false }
        ListElement { group: "style"; key: "StyleHealing"; english: "Healing"; selected: false }
        ListElement { group: "style"; key: "StyleHumorous"; english: "Humorous"; selected: false }
        ListElement { group: "shooting"; key: "ShootLowCost"; english: "Low cost"; selected: false }
        ListElement { group: "shooting"; key: "ShootSolo"; english: "One person"; selected: false }
        ListElement { group: "shooting"; key: "ShootIndoor"; english: "Indoors"; selected: false }
    }

    component ActionButton: Button {
        id: ab
        property bool primary: false
        contentItem: Text {
            textFormat: Text.PlainText
            text: ab.text
            color: ab.primary ? "#ffffff" : palette_.text
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 88
            implicitHeight: 32
            radius: 6
            color: ab.primary ? (ab.down ? Qt.darker(palette_.accent, 1.2) : palette_.accent)
                              : (ab.down ? palette_.surface : palette_.surfaceRaised)
        }
    }

    component SceneIcon: Rectangle {
        property string source
        width: 44
        height: 44
        radius: 10
        Image {
            objectName: "iconImage"
            anchors.centerIn: parent
            width: 30
            height: 30
            source: parent.source
            sourceSize: Qt.size(60, 60)
            fillMode: Image.PreserveAspectFit
        }
    }

    // Header ------------------------------------------------------------------------
    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        height: 36
        spacing: 12
        ActionButton {
            objectName: "backButton"
            text: page.stage === 0 ? page.tr("Close", "Close") : page.tr("Back", "Back")
            onClicked: page.stage === 0 ? page.closeRequested() : (page.stage = 0)
        }
        Text {
            textFormat: Text.PlainText
            text: page.tr("Inspiration", "Inspiration")
            color: palette_.text
            font.pixelSize: 20
            font.bold: true
            Layout.fillWidth: true
        }
        ActionButton {
            objectName: "refreshButton"
            visible: page.stage === 0
            enabled: !page.vm.isRefreshing
            text: page.vm.isRefreshing ? page.tr("Refreshing", "Refreshing…") : page.tr("Refresh", "Refresh")
            onClicked: page.vm.refreshScenes()
        }
    }

    // Stage 0: selection ------------------------------------------------------------
    Item {
        id: selection
        objectName: "selectionStage"
        visible: page.stage === 0
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 16 }

        GridView {
            id: grid
            objectName: "sceneGrid"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: form.left; rightMargin: 16 }
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: grid.contentHeight > grid.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            readonly property int columns: Math.max(1, Math.floor(width / 230))
            cellWidth: Math.floor(width / columns)
            cellHeight: 118
            model: page.vm.scenes
            delegate: Item {
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    id: cardBox
                    objectName: "sceneCard" + index
                    anchors { fill: parent; margins: 6 }
                    radius: 10
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: modelData.cardGradientColor }
                        GradientStop { position: 1.0; color: modelData.iconColor }
                    }
                    RowLayout {
                        anchors { fill: parent; margins: 10 }
                        spacing: 10
                        SceneIcon {
                            color: modelData.iconColor
                            source: modelData.iconAsset
                            Layout.alignment: Qt.AlignTop
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                textFormat: Text.PlainText
                                text: page.tr(modelData.titleKey, page.sceneEnglish[modelData.titleKey])
                                color: palette_.ink
                                font.pixelSize: 14
                                font.bold: true
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                                Rectangle {
                                    anchors { left: parent.left; bottom: parent.bottom; bottomMargin: -2 }
                                    width: Math.min(parent.contentWidth, parent.width)
                                    height: 3
                                    radius: 1
                                    color: modelData.titleUnderlineColor
                                    z: -1
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "sceneSubtitle" + index
                                text: {
                                    const t = page.vm.formatSceneSubtitle(modelData.platform, modelData.duration, index)
                                    return page.sceneEnglish[t] || t
                                }
                                color: "#55506a"
                                font.pixelSize: 11
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.dynamicThemeLabel
                                color: palette_.ink
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.startCommon(index)
                    }
                }
            }
        }

        Rectangle {
            id: form
            objectName: "customForm"
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: Math.min(380, parent.width * 0.4)
            radius: 10
            color: palette_.surface

            Flickable {
                id: formArea
                anchors { fill: parent; margins: 12 }
                contentHeight: formColumn.implicitHeight
                clip: true
                // Shown whenever the form is taller than its panel.
                ScrollBar.vertical: ScrollBar {
                    policy: formArea.contentHeight > formArea.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }
                ColumnLayout {
                    id: formColumn
                    width: parent.width - 10
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: page.tr("Custom", "Custom")
                        color: palette_.text
                        font.pixelSize: 15
                        font.bold: true
                    }
                    TextField {
                        id: themeField
                        objectName: "themeField"
                        Layout.fillWidth: true
                        placeholderText: page.tr("CustomThemePlaceholder", "One-line theme")
                    }
                    Repeater {
                        model: [["contentType", "Content type"], ["platform", "Platform"], ["duration", "Duration"],
                                ["genre", "Genre"], ["style", "Style"], ["shooting", "Shooting conditions"]]
                        delegate: ColumnLayout {
                            id: groupBox
                            required property var modelData
                            readonly property string groupKey: modelData[0]
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                textFormat: Text.PlainText
                                text: modelData[1]
                                color: palette_.textDim
                                font.pixelSize: 12
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 6
                                Repeater {
                                    model: optionModel
                                    delegate: Rectangle {
                                        required property int index
                                        required property string group
                                        required property string key
                                        required property string english
                                        required property bool selected
                                        visible: group === groupBox.groupKey
                                        width: visible ? chipText.implicitWidth + 18 : 0
                                        height: visible ? 26 : 0
                                        radius: 13
                                        objectName: "option_" + key
                                        color: selected ? palette_.accent : palette_.surfaceRaised
                                        Text {
                                            textFormat: Text.PlainText
                                            id: chipText
                                            anchors.centerIn: parent
                                            text: page.tr(key, english)
                                            color: palette_.text
                                            font.pixelSize: 12
                                        }
                                        MouseArea {
                                            anchors.fill: parent
                                            onClicked: page.toggleOption(index)
                                        }
                                    }
                                }
                            }
                        }
                    }
                    TextField {
                        id: extraField
                        objectName: "extraField"
                        Layout.fillWidth: true
                        placeholderText: page.tr("ExtraDescription", "Anything else (optional)")
                    }
                    ActionButton {
                        objectName: "customGenerateButton"
                        primary: true
                        text: page.tr("Generate", "Generate")
                        Layout.alignment: Qt.AlignRight
                        onClicked: page.startCustom()
                    }
                }
            }
        }
    }

    // Stage 1: waiting --------------------------------------------------------------
    Column {
        objectName: "waitingStage"
        visible: page.stage === 1
        anchors.centerIn: parent
        spacing: 16
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: page.stage === 1
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.tr("GeneratingScript", "Writing your script…")
            color: palette_.text
            font.pixelSize: 15
        }
    }

    // Stage 2: result ---------------------------------------------------------------
    Item {
        id: result
        objectName: "resultStage"
        visible: page.stage === 2
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 16 }

        Rectangle {
            id: resultCard
            objectName: "resultCard"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 78
            radius: 10
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: page.vm.resultCardGradientColor || palette_.surface }
                GradientStop { position: 1.0; color: page.vm.resultCardIconColor || palette_.surface }
            }
            RowLayout {
                anchors { fill: parent; margins: 12 }
                spacing: 12
                SceneIcon {
                    color: page.vm.resultCardIconColor
                    source: page.vm.resultCardIconAsset
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        objectName: "resultTitle"
                        text: page.sceneEnglish[page.vm.resultCardTitle] || page.vm.resultCardTitle
                        color: palette_.ink
                        font.pixelSize: 15
                        font.bold: true
                        Rectangle {
                            anchors { left: parent.left; bottom: parent.bottom; bottomMargin: -2 }
                            width: parent.contentWidth
                            height: 3
                            color: page.vm.resultCardTitleUnderlineColor
                            z: -1
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: page.vm.resultCardSubtitle
                        color: "#55506a"
                        font.pixelSize: 11
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: page.vm.resultCardDesc
                        color: palette_.ink
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "scriptTabs"
            anchors { left: parent.left; right: parent.right; top: resultCard.bottom; topMargin: 10 }
            currentIndex: page.currentTab
            onCurrentIndexChanged: if (currentIndex !== page.currentTab) page.loadTab(currentIndex)
            Repeater {
                model: page.tabKeys
                delegate: TabButton {
                    required property int index
                    required property string modelData
                    objectName: "tab" + index
                    text: page.tr(modelData, page.tabEnglish[index])
                }
            }
        }

        ScrollView {
            anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: actions.top; topMargin: 6; bottomMargin: 10 }
            TextArea {
                id: editor
                objectName: "scriptEditor"
                property bool loading: false
                wrapMode: TextEdit.Wrap
                color: palette_.text
                font.pixelSize: 13
                background: Rectangle { color: palette_.surface; radius: 8 }
                onTextChanged: if (!loading && page.stage === 2) page.vm.setTabDraft(page.currentTab, text)
            }
        }

        RowLayout {
            id: actions
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            spacing: 10
            Item { Layout.fillWidth: true }
            ActionButton {
                objectName: "saveButton"
                text: page.tr("Save", "Save")
                onClicked: page.saveCurrentTab()
            }
            ActionButton {
                objectName: "copyButton"
                text: page.tr("Copy", "Copy")
                onClicked: page.vm.copyToClipboard(editor.text)
            }
            ActionButton {
                objectName: "regenerateButton"
                text: page.tr("Regenerate", "Regenerate")
                onClicked: page.regenerate()
            }
            ActionButton {
                objectName: "exportButton"
                primary: true
                text: page.tr("Export", "Export")
                onClicked: {
                    saveDialog.currentFile = StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
                            + "/" + page.vm.exportFileBaseName() + ".md"
                    saveDialog.open()
                }
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "exportDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Markdown (*.md)", "PDF (*.pdf)"]
        onAccepted: page.exportTo(selectedFile, selectedNameFilter.index === 1
                                  || selectedFile.toString().toLowerCase().endsWith(".pdf"))
    }

    Connections {
        target: saveDialog.selectedNameFilter
        function onIndexChanged() {
            saveDialog.currentFile = StandardPaths.writableLocation(StandardPaths.DocumentsLocation) + "/"
                    + page.vm.exportFileBaseName() + (saveDialog.selectedNameFilter.index === 1 ? ".pdf" : ".md")
        }
    }

    // Toast -------------------------------------------------------------------------
    Rectangle {
        id: toast
        objectName: "toast"
        visible: false
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 60 }
        width: toastText.implicitWidth + 32
        height: 36
        radius: 18
        color: "#e6000000"
        z: 10
        Text {
            textFormat: Text.PlainText
            id: toastText
            objectName: "inspirationToastText"
            anchors.centerIn: parent
            color: "#ffffff"
            font.pixelSize: 13
        }
        Timer {
            id: toastTimer
            interval: 3000
            onTriggered: toast.visible = false
        }
    }
}
