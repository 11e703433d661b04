import QtQuick
import "qrc:/qml/Page" as Page

// The main window that shows every page, panel and dialog in turn at each size. For each it
// waits until it is open and drawn, saves a picture of the window to `shotDir` and lists
// the controls of the whole window with the QML type that gives each its look:
//   [look] style <module> <type> <class>      the classes of each style's own types
//   [look] shot <view> <WxH> <file> <saved>
//   [look] control <view> <WxH> <class> <type> <name>
//   [look] tip <view> <WxH> <shown> <dimmed> <open>  the tracking guide over the preview,
//                                              whether the preview lies under its backdrop and
//                                              whether a side page is open
//   [look] panels <button>,<button> <loaders>  the pages open after two clicks
//   [look] clipped <view> <WxH> <kind> <what>  a text wider or taller than its item and not
//                                              elided, or an item drawn past the window's edge
//                                              or past the frame of the popup it is in
//   [look] missing <view> <what>              a page or dialog that could not be opened
//   [look] reopened <view> <size>             a page asked for again after another took its place
//   [look] done
Page.Main {
    id: w
    property string shotDir: ""

    readonly property var sizes: [Qt.size(1124, 580), Qt.size(1440, 760), Qt.size(1920, 1080)]
    readonly property var styleModules: ["VnStyle", "QtQuick.Controls.Basic", "QtQuick.Controls.Fusion",
                                         "QtQuick.Controls.Material", "QtQuick.Controls.Universal",
                                         "QtQuick.Controls.Imagine"]
    readonly property var controlTypes: ["BusyIndicator", "Button", "CheckBox", "CheckDelegate", "ComboBox",
                                         "DelayButton", "Dial", "Dialog", "DialogButtonBox", "Drawer", "Frame",
                                         "GroupBox", "ItemDelegate", "Label", "Menu", "MenuBar", "MenuItem",
                                         "MenuSeparator", "Page", "PageIndicator", "Pane", "Popup", "ProgressBar",
                                         "RadioButton", "RadioDelegate", "RangeSlider", "RoundButton", "ScrollBar",
                                         "ScrollIndicator", "ScrollView", "Slider", "SpinBox", "SplitView",
                                         "StackView", "SwipeDelegate", "Switch", "SwitchDelegate", "TabBar",
                                         "TabButton", "TextArea", "TextField", "ToolBar", "ToolButton",
                                         "ToolSeparator", "ToolTip", "Tumbler"]
    readonly property var loaders: ["beautyLoader", "audioLoader", "deviceLoader", "liveLoader", "inspirationLoader"]
    readonly property var settingMenus: ["AspectRatio", "Recording", "LiveStreaming", "RemoteControl", "Language",
                                         "Hotkey", "Feedback", "Display", "About"]
    // Each view: a page to load, then a dialog to open, a settings page or a device tab.
    readonly property var views: {
        var v = [{ name: "main" }]
        var pages = { beautyLoader: "beauty", audioLoader: "audio", deviceLoader: "devices", liveLoader: "live",
                      inspirationLoader: "inspiration" }
        for (var l in pages)
            v.push({ name: pages[l], loader: l })
        for (var t = 0; t < 6; ++t)
            v.push({ name: "devices-tab" + t, loader: "deviceLoader", tab: t })
        for (var m = 0; m < settingMenus.length; ++m)
            v.push({ name: "settings-" + settingMenus[m], popup: "globalSettingDialog", menu: settingMenus[m] })
        var popups = ["loginDialog", "registerDialog", "forgotPasswordDialog", "profileDialog", "avatarPopup",
                      "newVersionDialog", "downloadDialog", "remoteResetConfirm", "fpsLimitDialog",
                      "landscapeTipsDialog", "vcamCloseDialog", "vcamGuideDialog", "vcamRestartDialog", "layerMenu",
                      "areaClipTip", "firewallDialog"]
        for (var p = 0; p < popups.length; ++p)
            v.push({ name: popups[p], popup: popups[p] })
        var inPages = [["liveLoader", "addPlatformDialog"], ["liveLoader", "customDialog"],
                       ["deviceLoader", "tileMenu"], ["deviceLoader", "usbConnectedDialog"],
                       ["deviceLoader", "usbNotConnectedDialog"], ["deviceLoader", "wirelessConnectDialog"],
                       ["deviceLoader", "remotePopup"]]
        for (var i = 0; i < inPages.length; ++i)
            v.push({ name: inPages[i][1], loader: inPages[i][0], popup: inPages[i][1] })
        return v
    }

    property int sizeIndex: 0
    property int viewIndex: -1
    property var ready: null
    property int framesAtReady: -1
    property int frames: 0
    property bool shooting: false
    property var openPopup: null

    onFrameSwapped: frames++

    function log(parts) { console.info("[look] " + parts.join("\t")) }
    function find(name) { return styleProbe.find(w, name) }
    function sizeText() { return sizes[sizeIndex].width + "x" + sizes[sizeIndex].height }

    function listStyles() {
        for (var m = 0; m < styleModules.length; ++m)
            for (var t = 0; t < controlTypes.length; ++t) {
                var o = null
                try {
                    o = Qt.createQmlObject("import " + styleModules[m] + "\n" + controlTypes[t] + " {}", w)
                } catch (e) {
                    continue
                }
                log(["style", styleModules[m], controlTypes[t], styleProbe.styleClass(o)])
                o.destroy()
            }
    }

    function closeAll() {
        if (openPopup)
            openPopup.close()
        openPopup = null
        for (var i = 0; i < loaders.length; ++i)
            find(loaders[i]).active = false
    }

    // Starts the next view (or size); false once all are done.
    function advance() {
        closeAll()
        if (++viewIndex >= views.length) {
            viewIndex = 0
            if (++sizeIndex >= sizes.length)
                return false
        }
        var view = views[viewIndex]
        if (viewIndex === 0) {
            w.width = sizes[sizeIndex].width
            w.height = sizes[sizeIndex].height
        }
        var loader = view.loader ? find(view.loader) : null
        if (loader)
            loader.active = true
        var requested = false
        ready = function() {
            if (w.width !== sizes[sizeIndex].width || w.height !== sizes[sizeIndex].height
                    || w.contentItem.width !== w.width || w.contentItem.height !== w.height)
                return false
            // A page the program opened on its own took this one's place (a Wi-Fi camera's
            // arrival opens the device page): the view is asked for again.
            if (loader && !loader.active) {
                w.log(["reopened", view.name, sizeText()])
                loader.active = true
                return false
            }
            if (loader && loader.status !== Loader.Ready)
                return false
            if (view.tab !== undefined) {
                var tabs = styleProbe.find(loader.item, "deviceTabBar")
                if (!tabs)
                    return false
                if (view.tab >= tabs.count)
                    return "none"
                tabs.currentIndex = view.tab
                return tabs.currentIndex === view.tab
            }
            if (!view.popup)
                return true
            // In the page just loaded: the one closed before may still be on its way out.
            var popup = loader ? styleProbe.find(loader.item, view.popup) : find(view.popup)
            if (!popup)
                return false
            if (view.menu !== undefined && cppGlobalViewModel.activeSettingMenu !== view.menu)
                cppGlobalViewModel.changeActiveSettingMenu(view.menu)
            if (!requested) {
                requested = true
                openPopup = popup
                // A menu opens where it is asked for, as a right click inside its parent does.
                if (typeof popup.popup === "function" && popup.parent)
                    popup.popup(popup.parent, popup.parent.width / 2, popup.parent.height / 3)
                else
                    popup.open()
            }
            return popup.opened && (view.menu === undefined || cppGlobalViewModel.activeSettingMenu === view.menu)
        }
        framesAtReady = -1
        waited = 0
        return true
    }
    property int waited: 0

    // Visible texts whose content overflows their item (unless elided) and painted items
    // reaching past the window's edges or past the popup or dialog they are in, under the
    // clipping of their ancestors.
    function listClipped(view) {
        var seen = {}
        var W = w.contentItem.width, H = w.contentItem.height
        function describe(item) {
            var names = []
            for (var i = item; i && names.length < 3; i = i.parent)
                if (i.objectName)
                    names.push(i.objectName)
            var text = item.text !== undefined && typeof item.text === "string"
                       ? "\"" + item.text.replace(/\s+/g, " ").slice(0, 40) + "\" " : ""
            return text + (names.length ? names.join("<") : String(item).replace(/\(0x[0-9a-f]+\)/, ""))
        }
        function report(kind, item) {
            var line = ["clipped", view.name, sizeText(), kind, describe(item)]
            var key = line.join("\t")
            if (!seen[key]) {
                seen[key] = true
                log(line)
            }
        }
        function isText(item) {
            return item.truncated !== undefined && item.elide !== undefined && item.contentWidth !== undefined
                   && item.lineCount !== undefined
        }
        function painted(item) {
            if (isText(item))
                return item.text !== ""
            if (item.fillMode !== undefined && item.sourceSize !== undefined)
                return item.status === Image.Ready
            if (item.color !== undefined && item.radius !== undefined && item.border !== undefined)
                return item.color.a > 0
            return false
        }
        function visit(item, cx1, cy1, cx2, cy2, frame) {
            if (!item.visible || item.opacity <= 0)
                return
            var p = item.mapToItem(null, 0, 0)
            // The item a popup or dialog draws in: its children stay inside it.
            var isFrame = String(item).indexOf("QQuickPopupItem") === 0
            var x1 = Math.max(p.x, cx1), y1 = Math.max(p.y, cy1)
            var x2 = Math.min(p.x + item.width, cx2), y2 = Math.min(p.y + item.height, cy2)
            var onScreen = x2 > Math.max(x1, 0) && y2 > Math.max(y1, 0) && Math.max(x1, 0) < W && Math.max(y1, 0) < H
            if (onScreen && painted(item)) {
                if (x1 < -1 || y1 < -1 || x2 > W + 1 || y2 > H + 1)
                    report("outside the window", item)
                else if (frame && !isFrame
                         && (x1 < frame.x1 - 1 || y1 < frame.y1 - 1 || x2 > frame.x2 + 1 || y2 > frame.y2 + 1))
                    report("outside its popup by " + Math.round(Math.max(frame.x1 - x1, frame.y1 - y1, x2 - frame.x2,
                                                                          y2 - frame.y2)) + " px", item)
                if (isText(item) && item.elide === Text.ElideNone && !item.truncated) {
                    if (item.contentWidth > item.width + 1)
                        report("text wider than its item", item)
                    else if (item.contentHeight > item.height + 1)
                        report("text taller than its item", item)
                }
            }
            if (item.clip) {
                cx1 = Math.max(cx1, p.x); cy1 = Math.max(cy1, p.y)
                cx2 = Math.min(cx2, p.x + item.width); cy2 = Math.min(cy2, p.y + item.height)
                if (cx2 <= cx1 || cy2 <= cy1)
                    return
            }
            if (isFrame)
                frame = { x1: p.x, y1: p.y, x2: p.x + item.width, y2: p.y + item.height }
            var children = item.children
            for (var i = 0; i < children.length; ++i)
                visit(children[i], cx1, cy1, cx2, cy2, frame)
        }
        visit(w.contentItem, -1e9, -1e9, 1e9, 1e9, null)
    }

    function shoot() {
        shooting = true
        var view = views[viewIndex]
        var file = shotDir + "/" + view.name + "-" + sizeText() + ".png"
        log(["shot", view.name, sizeText(), file, styleProbe.saveWindow(w, file)])
        listClipped(view)
        var tip = find("trackingGuide")
        var backdrop = find("previewBackdrop")
        log(["tip", view.name, sizeText(), tip !== null && tip.visible, backdrop !== null && backdrop.visible,
             w.openPage !== null])
        var seen = {}
        var list = styleProbe.controls(w)
        for (var i = 0; i < list.length; ++i) {
            var c = list[i]
            var key = c.style + "\t" + c.type + "\t" + c.name
            if (seen[key])
                continue
            seen[key] = true
            log(["control", view.name, sizeText(), c.style, c.type, c.name])
        }
        shooting = false
        if (!advance())
            finish()
    }

    // A click on one side button after another: the pages then open, by loader.
    function panelsAfterClicks() {
        var buttons = ["beautyButton", "audioButton", "deviceButton", "liveButton", "inspirationButton"]
        for (var a = 0; a < buttons.length; ++a)
            for (var b = 0; b < buttons.length; ++b) {
                closeAll()
                find(buttons[a]).clicked()
                find(buttons[b]).clicked()
                var open = []
                for (var i = 0; i < loaders.length; ++i)
                    if (find(loaders[i]).active)
                        open.push(loaders[i])
                log(["panels", buttons[a] + "," + buttons[b], open.join(",")])
            }
        closeAll()
    }

    function finish() {
        ticker.running = false
        panelsAfterClicks()
        log(["done"])
    }

    property var ticker: Timer {
        id: ticker
        interval: 50
        repeat: true
        running: false
        onTriggered: {
            if (w.shooting || !w.ready)
                return
            w.update()
            if (w.framesAtReady < 0) {
                const state = w.ready()
                if (state === "none") {
                    if (!w.advance())
                        w.finish()
                    return
                }
                if (state)
                    w.framesAtReady = w.frames
                else if (++w.waited * interval > 20000) {
                    w.log(["missing", w.views[w.viewIndex].name, w.views[w.viewIndex].popup || w.views[w.viewIndex].loader])
                    if (!w.advance())
                        w.finish()
                }
                return
            }
            // Two frames drawn after the view was ready.
            if (w.frames - w.framesAtReady >= 2)
                w.shoot()
        }
    }

    // Once the window is on the screen and the scenario's camera is in the preview.
    property var starter: Timer {
        interval: 100
        repeat: true
        running: true
        onTriggered: {
            if (!w.visible || w.frames < 2 || typeof previewVM === "undefined" || !previewVM)
                return
            // The camera's stream measured, so its picture and grade are drawn from the first shot.
            if (typeof perfStatusVM === "undefined" || !perfStatusVM || !perfStatusVM.hasStream || perfStatusVM.level === 0)
                return
            running = false
            w.listStyles()
            w.advance()
            ticker.running = true
        }
    }
}
