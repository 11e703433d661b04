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
//   [look] layout <view> <WxH> <kind> <what>   an input control (button, slider, combo or spin box,
//                                              text field, mouse area) reaching past the window,
//                                              past the surface it lies on, under another one
//                                              or under a surface drawn over it; the caption
//                                              over the picture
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
        // The area clip's editor over the picture; a live destination's card.
        v.push({ name: "areaClip", areaClip: true })
        v.push({ name: "liveCard", loader: "liveLoader", card: "liveCard0" })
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
        var item0 = previewVM.previewItemList.length > 0 ? previewVM.previewItemList[0].avDeviceInfo : null
        if (item0 && item0.areaClipSelecting)
            item0.areaClipSelecting = false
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
                w.togglePage(loader)  // in place of that page, as its button does
                return false
            }
            if (loader && loader.status !== Loader.Ready)
                return false
            if (view.areaClip) {
                var info = previewVM.previewItemList.length > 0 ? previewVM.previewItemList[0].avDeviceInfo : null
                if (!info)
                    return false
                info.areaClipSelecting = true
                var editor = find("areaClipEditor")
                return editor !== null && editor.visible
            }
            if (view.card) {
                if (!requested && liveVM.liveList.length === 0) {
                    requested = true
                    liveVM.customeConfirm(-1, "Local", "rtmp://127.0.0.1:1/live", "KEY")
                }
                return styleProbe.find(loader.item, view.card) !== null
            }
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

    // The input controls as drawn: each inside the window and the surface it lies on, none
    // under another control or under a surface drawn above it (within one popup, or outside
    // all); the window's caption beside the picture.
    function listLayout(view) {
        var W = w.contentItem.width, H = w.contentItem.height
        var controls = [], surfaces = []
        function name(item) {
            var names = []
            for (var i = item; i && names.length < 3; i = i.parent)
                if (i.objectName)
                    names.push(i.objectName)
            var text = typeof item.text === "string" && item.text !== "" ? "\"" + item.text.slice(0, 24) + "\" " : ""
            return text + (names.length ? names.join("<") : String(item).replace(/\(0x[0-9a-f]+\)/, ""))
        }
        function report(kind, what) { log(["layout", view.name, sizeText(), kind, what]) }
        function opaque(item) {
            if (item.color !== undefined && item.radius !== undefined && item.border !== undefined)
                return item.color.a >= 0.7
            return item.fillMode !== undefined && item.sourceSize !== undefined && item.status === Image.Ready
        }
        // The item's place in the paint order: the z and index of each ancestor among its siblings.
        function order(item) {
            var o = []
            for (var i = item; i.parent; i = i.parent)
                o.unshift({ item: i, z: i.z, index: Array.prototype.indexOf.call(i.parent.children, i) })
            return o
        }
        // a drawn after b, neither holding the other.
        function drawnAfter(a, b) {
            for (var k = 0; k < a.order.length && k < b.order.length; ++k)
                if (a.order[k].item !== b.order[k].item)
                    return a.order[k].z !== b.order[k].z ? a.order[k].z > b.order[k].z : a.order[k].index > b.order[k].index
            return false
        }
        function holds(a, b) {
            for (var i = b; i; i = i.parent)
                if (i === a)
                    return true
            return false
        }
        function meets(a, b) {
            return Math.min(a.x2, b.x2) - Math.max(a.x1, b.x1) > 1 && Math.min(a.y2, b.y2) - Math.max(a.y1, b.y1) > 1
        }
        function visit(item, clipRect, layer, control, surface) {
            if (!item.visible || item.opacity <= 0)
                return
            var p = item.mapToItem(null, 0, 0)
            var r = { x1: Math.max(p.x, clipRect.x1), y1: Math.max(p.y, clipRect.y1),
                      x2: Math.min(p.x + item.width, clipRect.x2), y2: Math.min(p.y + item.height, clipRect.y2) }
            var s = String(item)
            if (s.indexOf("QQuickPopupItem") === 0) {
                layer = item
                surface = null
            } else if (s.indexOf("QQuickOverlay") === 0) {
                layer = item
            }
            var shown = r.x2 - r.x1 > 1 && r.y2 - r.y1 > 1
            var kind = control ? "" : styleProbe.inputKind(item)
            if (kind !== "" && shown) {
                control = { item: item, kind: kind, rect: r, full: { x1: p.x, y1: p.y, x2: p.x + item.width, y2: p.y + item.height },
                            layer: layer, surface: surface, order: order(item) }
                controls.push(control)
            } else if (!control && shown && opaque(item)) {
                var here = { item: item, rect: r, layer: layer, order: order(item) }
                surfaces.push(here)
                surface = here
            }
            if (item.clip) {
                clipRect = r
                if (!shown)
                    return
            }
            for (var i = 0; i < item.children.length; ++i)
                visit(item.children[i], clipRect, layer, control, surface)
        }
        visit(w.contentItem, { x1: -1e9, y1: -1e9, x2: 1e9, y2: 1e9 }, null, null, null)

        function within(a, b) { return a.x1 >= b.x1 - 1 && a.y1 >= b.y1 - 1 && a.x2 <= b.x2 + 1 && a.y2 <= b.y2 + 1 }
        // A mouse area over the whole window takes every press below it (an open page's backdrop):
        // what lies under it is out of reach on purpose. A mouse area with controls laid on it
        // takes the presses around them.
        var win = { x1: 0, y1: 0, x2: W, y2: H }
        for (var a = 0; a < controls.length; ++a) {
            var e = controls[a]
            e.barrier = e.kind === "area" && within(win, e.full)
            e.background = false
            for (var b = 0; e.kind === "area" && b < controls.length; ++b)
                if (b !== a && controls[b].layer === e.layer && within(controls[b].full, e.full)
                        && drawnAfter(controls[b], e))
                    e.background = true
        }
        for (var a2 = 0; a2 < controls.length; ++a2)
            for (var b2 = 0; b2 < controls.length; ++b2)
                if (controls[b2].barrier && controls[b2].layer === controls[a2].layer
                        && drawnAfter(controls[b2], controls[a2]))
                    controls[a2].blocked = true
        controls = controls.filter(function (e) { return !e.blocked && !e.barrier })

        for (var i = 0; i < controls.length; ++i) {
            var c = controls[i], f = c.rect
            if (c.background)
                continue
            if (f.x1 < -1 || f.y1 < -1 || f.x2 > W + 1 || f.y2 > H + 1)
                report("outside the window", name(c.item))
            else if (c.surface && (c.rect.x1 < c.surface.rect.x1 - 1 || c.rect.y1 < c.surface.rect.y1 - 1
                                   || c.rect.x2 > c.surface.rect.x2 + 1 || c.rect.y2 > c.surface.rect.y2 + 1))
                report("outside its surface", name(c.item) + " past " + name(c.surface.item))
            for (var j = 0; j < controls.length; ++j) {
                var d = controls[j]
                if (j === i || d.layer !== c.layer || !meets(c.rect, d.rect) || !drawnAfter(d, c))
                    continue
                report("under another control", name(c.item) + " under " + name(d.item))
            }
            for (var k = 0; k < surfaces.length; ++k) {
                var u = surfaces[k]
                if (u.layer === c.layer && meets(c.rect, u.rect) && !holds(u.item, c.item) && drawnAfter(u, c))
                    report("under a surface", name(c.item) + " under " + name(u.item))
            }
        }
        // The caption is not drawn over the picture.
        var canvas = find("canvasPreview")
        var texts = []
        function findCaption(item) {
            if (!item.visible || item.opacity <= 0)
                return
            if (item.text === "VANTREL STUDIO" && item.contentWidth !== undefined)
                texts.push(item)
            for (var i = 0; i < item.children.length; ++i)
                findCaption(item.children[i])
        }
        findCaption(w.contentItem)
        if (canvas && canvas.visible && canvas.Window.window === w) {
            var cp = canvas.mapToItem(null, 0, 0)
            var cr = { x1: cp.x, y1: cp.y, x2: cp.x + canvas.width, y2: cp.y + canvas.height }
            for (var t = 0; t < texts.length; ++t) {
                var tp = texts[t].mapToItem(null, 0, 0)
                if (meets(cr, { x1: tp.x, y1: tp.y, x2: tp.x + texts[t].width, y2: tp.y + texts[t].height }))
                    report("caption over the picture", name(texts[t]))
            }
        }
    }

    function shoot() {
        shooting = true
        var view = views[viewIndex]
        var file = shotDir + "/" + view.name + "-" + sizeText() + ".png"
        log(["shot", view.name, sizeText(), file, styleProbe.saveWindow(w, file)])
        listClipped(view)
        listLayout(view)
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
