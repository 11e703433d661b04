import QtQuick
import QtTest
import "qrc:/qml/Page"

// The page in a visible root (a TestCase itself is invisible).
Item {
    id: root
    width: 1124
    height: 580

    InspirationPage {
        id: page
        anchors.fill: parent
    }

TestCase {
    id: tc
    name: "InspirationPage"
    when: windowShown

    readonly property var cleaned: ["A warm travel diary.", "A lost map leads home.", "Start\nMiddle\nEnd",
                                    "Station, bus, hill.", "NARRATOR: It began with a map.", "Wide shot of the hill."]

    function shot(w, h, name) {
        root.width = w
        root.height = h
        tryCompare(page, "width", w)
        wait(50)  // one frame at the new size
        const file = probe.screenshotDir() + "/" + name + "_" + w + "x" + h + ".png"
        probe.remove(file)
        grabImage(page).save(file)
        verify(probe.fileSize(file) > 0, file)
    }

    function test_1_selectionShowsTheRefreshedCards() {
        tryCompare(inspirationSceneVM, "hasLoadedScenes", true, 20000)
        compare(probe.requests("aidrama.refreshScenes").length, 1)
        const card = findChild(page, "sceneCard3")
        verify(card)
        tryCompare(findChild(page, "sceneSubtitle3"), "text", "Platform3 · Duration1To3Min")
        tryCompare(findChild(card, "iconImage"), "status", Image.Ready)
        shot(1124, 580, "inspiration_selection")
        shot(1440, 760, "inspiration_selection")
    }

    function test_2_cardGeneratesAndTabsShowCleanTexts() {
        const card = findChild(page, "sceneCard3")
        mouseClick(card)
        compare(page.stage, 1)
        tryCompare(page, "stage", 2, 20000)
        const reqs = probe.requests("aidrama.generateCommonScript")
        compare(reqs.length, 1)
        compare(reqs[0].req.themePackName, "scene_travel")
        compare(reqs[0].req.platform, "Platform3")
        compare(reqs[0].req.duration, "Duration1To3Min")
        compare(reqs[0].req.dynamicThemeLabel, "Idea number 3 for a short video")
        compare(reqs[0].req.storySeed, "seed3")
        compare(reqs[0].userid, "0")
        const editor = findChild(page, "scriptEditor")
        for (let i = 0; i < 6; ++i) {
            mouseClick(findChild(page, "tab" + i))
            compare(page.currentTab, i)
            compare(editor.text, cleaned[i], "tab " + i)
        }
        shot(1124, 580, "inspiration_result")
        shot(1440, 760, "inspiration_result")
    }

    function test_3_editAndSaveTheFullScript() {
        mouseClick(findChild(page, "tab4"))
        const editor = findChild(page, "scriptEditor")
        mouseClick(editor)
        editor.selectAll()
        for (const c of "edited")
            keyClick(c)
        compare(editor.text, "edited")
        compare(inspirationSceneVM.tabDraft(4), "edited")
        compare(inspirationSceneVM.scriptFull, cleaned[4], "a draft is not saved")
        mouseClick(findChild(page, "saveButton"))
        compare(inspirationSceneVM.scriptFull, "edited")
    }

    function test_4_export() {
        mouseClick(findChild(page, "exportButton"))
        const dialog = page.exportDialog
        verify(dialog.currentFile.toString().endsWith("/" + inspirationSceneVM.exportFileBaseName() + ".md"))
        compare(dialog.nameFilters, ["Markdown (*.md)", "PDF (*.pdf)"])
        dialog.reject()
        const md = probe.tempDir() + "/script.md"
        page.exportTo("file://" + md, false)
        const text = probe.fileText(md)
        verify(text.startsWith("## 剧本方向摘要\nA warm travel diary."), text)
        verify(text.indexOf("## 完整剧本\nedited\n") >= 0, text)
        const pdf = probe.tempDir() + "/script.pdf"
        page.exportTo("file://" + pdf, true)
        verify(probe.fileText(pdf).startsWith("%PDF"))
    }
}
}
