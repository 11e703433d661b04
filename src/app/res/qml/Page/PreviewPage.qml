import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OBSModule 1.0
import "qrc:/qml/Theme"
import "qrc:/qml/View/Ptz"
import "qrc:/qml/State"

// The camera preview: the canvas with the controlled camera's item over it, the format
// choices, the failure overlay and the occupied mask, the layer menu and the area clip.
Item {
    id: page
    objectName: "previewPage"

    readonly property var vm: typeof previewVM !== "undefined" ? previewVM : null
    readonly property var itemList: vm ? vm.previewItemList : []
    readonly property var item0: itemList.length > 0 ? itemList[0] : null
    readonly property var info0: item0 ? item0.avDeviceInfo : null
    // No camera to show; the shown camera unplugged or its link lost.
    readonly property bool noCamera: !info0 || info0.deviceKey === ""
    readonly property bool cameraGone: !noCamera && !info0.isConnected
    // A page or panel of the window lies over the preview.
    property bool covered: false
    // The item that holds the picture while it is in a window of its own.
    property Item stageHost: null

    // The picture and everything laid over it: below the tool bar, or filling the window
    // given as stageHost (the separate preview window). One canvas item shows the picture,
    // so it moves between the windows with its overlays.
    Item {
        id: stage
        objectName: "previewStage"
        parent: page.stageHost ? page.stageHost : page
        x: 0
        y: page.stageHost ? 0 : toolbar.height
        width: parent ? parent.width : 0
        height: parent ? parent.height - y : 0
        CanvasPreviewItem {
            id: canvas
            objectName: "canvasPreview"
            anchors.fill: parent
        }

        // One delegate per preview item: the whole canvas in single view, placed by its
        // record in multi view.
        Repeater {
            model: page.itemList
            delegate: Item {
                id: slot
                objectName: "previewSlot" + index
                required property var modelData
                required property int index
                readonly property var info: modelData.avDeviceInfo
                readonly property bool single: page.vm && page.vm.singleViewModel
                readonly property real aspect: canvas.height > 0 ? canvas.height / canvas.width : 9 / 16
                // The camera waits in its chip's upgrade mode: it has no picture to give.
                readonly property bool upgradeMode: {
                    if (!info || info.deviceKey === "" || typeof videoDeviceVM === "undefined")
                        return false
                    const rows = videoDeviceVM.deviceGroupData
                    for (let i = 0; i < rows.length; ++i)
                        if (rows[i].buttonKey === info.deviceKey)
                            return rows[i].isUpgradeMode === true
                    return false
                }
                visible: single ? index === 0 : modelData.multiVisible
                x: canvas.x + (single || !info ? 0 : info.previewX * canvas.width)
                y: canvas.y + (single || !info ? 0 : info.previewY * canvas.height)
                width: single || !info || info.previewWidth <= 0 ? canvas.width : info.previewWidth * canvas.width
                height: single ? canvas.height : width * aspect
                z: info ? info.previewZ + 1 : 1
                Component.onCompleted: page.vm.setPreviewIndexIns(index, slot)

                // A stream that failed to start: offer to open it again.
                Rectangle {
                    id: failureOverlay
                    objectName: "failureOverlay"
                    anchors.fill: parent
                    color: "#cc1e1f24"
                    visible: !!slot.info && slot.info.isStreamStartFailed && !slot.upgradeMode
                    Column {
                        anchors.centerIn: parent
                        spacing: 12
                        Label {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTranslate("VANTRELSTUDIO", "PreviewOpenFailedText")
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                        }
                        Button {
                            objectName: "refreshButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTranslate("VANTRELSTUDIO", "Refresh")
                            onClicked: slot.modelData.refreshClick()
                        }
                    }
                }

                // The camera left (unplugged, or its network link lost), or its firmware is being
                // upgraded: the picture stops, and says why.
                Rectangle {
                    id: stateNotice
                    objectName: "cameraStateNotice"
                    anchors.fill: parent
                    color: "#e61e1f24"
                    readonly property bool upgrading: typeof firmwareUpgradeVM !== "undefined" && slot.info
                                                      && firmwareUpgradeVM.upgradingDeviceKey !== ""
                                                      && firmwareUpgradeVM.upgradingDeviceKey === slot.info.deviceKey
                    readonly property bool disconnected: !!slot.info && slot.info.deviceKey !== "" && !slot.info.isConnected
                    visible: !!slot.info && !slot.info.isStreamStartFailed && (upgrading || disconnected)
                    Label {
                        objectName: "cameraStateText"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 32, implicitWidth)
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: parent.upgrading ? qsTranslate("VANTRELSTUDIO", "CameraUpgradingText")
                                               : qsTranslate("VANTRELSTUDIO", "CameraDisconnectedText")
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                }

                // The camera is held by its other transport or another program.
                Rectangle {
                    id: occupiedMask
                    objectName: "occupiedMask"
                    anchors.fill: parent
                    color: "#e61e1f24"
                    visible: !!slot.info && !slot.info.isStreamStartFailed
                             && (slot.info.isUVCUsed || slot.info.isRistUsed || slot.info.is3rdUsed)
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: qsTranslate("VANTRELSTUDIO", "CameraOccupiedText")
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                }

                // No picture yet, or none to come, and no other notice says why: a camera
                // waiting in its chip's upgrade mode, or one whose capture is still opening
                // (plugged in again, switched to, retried).
                Rectangle {
                    id: canvasNotice
                    objectName: "canvasNotice"
                    anchors.fill: parent
                    color: "#e61e1f24"
                    readonly property bool upgradeMode: slot.upgradeMode
                    readonly property bool connecting: !!slot.info && slot.info.deviceKey !== "" && slot.info.isConnected
                                                       && slot.info.userVisible && !slot.info.isOutPut
                    visible: !failureOverlay.visible && !stateNotice.visible && !occupiedMask.visible
                             && (upgradeMode || connecting)
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 12
                        Label {
                            objectName: "canvasNoticeText"
                            textFormat: Text.PlainText
                            width: parent.width
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: canvasNotice.upgradeMode ? qsTranslate("VANTRELSTUDIO", "PreviewUpgradeModeText")
                                                           : qsTranslate("VANTRELSTUDIO", "PreviewConnectingText")
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                        }
                    }
                }

                // Area clip: four corners, stored only as a convex shape.
                Item {
                    id: clipEditor
                    objectName: "areaClipEditor"
                    anchors.fill: parent
                    visible: !!slot.info && slot.info.areaClipSelecting
                    readonly property var defaultCorners: [Qt.point(0.1, 0.1), Qt.point(0.9, 0.1), Qt.point(0.9, 0.9), Qt.point(0.1, 0.9)]
                    property var corners: defaultCorners
                    // Each choice starts from the default frame; the stored crop is written only by Confirm.
                    function reset() { corners = defaultCorners }
                    // Leaves the choice with the stored crop as it was.
                    function cancel() {
                        console.info("[AreaClip] choice cancelled")
                        slot.info.areaClipSelecting = false
                    }
                    onVisibleChanged: {
                        if (visible) {
                            reset()
                            forceActiveFocus()
                        }
                    }
                    Keys.onEscapePressed: cancel()
                    // The outline's canvas holds a picture the size of the preview: it exists only
                    // while the corners are being chosen.
                    Loader {
                        anchors.fill: parent
                        active: clipEditor.visible
                        sourceComponent: Canvas {
                            property var pts: clipEditor.corners
                            onPtsChanged: requestPaint()
                            // A canvas drawn while hidden or at another size shows nothing.
                            onVisibleChanged: requestPaint()
                            onWidthChanged: requestPaint()
                            onHeightChanged: requestPaint()
                            onPaint: {
                                var ctx = getContext("2d")
                                ctx.reset()
                                ctx.strokeStyle = Theme.accent
                                ctx.lineWidth = 2
                                ctx.beginPath()
                                for (var i = 0; i < 4; ++i) {
                                    var p = pts[i]
                                    if (i === 0) ctx.moveTo(p.x * width, p.y * height)
                                    else ctx.lineTo(p.x * width, p.y * height)
                                }
                                ctx.closePath()
                                ctx.stroke()
                            }
                        }
                    }
                    Repeater {
                        model: 4
                        delegate: Rectangle {
                            required property int index
                            width: 14; height: 14; radius: 7
                            color: Theme.accent
                            x: (clipEditor.corners ? clipEditor.corners[index].x : 0) * clipEditor.width - width / 2
                            y: (clipEditor.corners ? clipEditor.corners[index].y : 0) * clipEditor.height - height / 2
                            MouseArea {
                                anchors.fill: parent
                                drag.target: parent
                                onPositionChanged: {
                                    var c = clipEditor.corners.slice()
                                    c[parent.index] = Qt.point(Math.max(0, Math.min(1, (parent.x + parent.width / 2) / clipEditor.width)),
                                                               Math.max(0, Math.min(1, (parent.y + parent.height / 2) / clipEditor.height)))
                                    clipEditor.corners = c
                                }
                            }
                        }
                    }
                    // Bottom left: the zoom panel holds the bottom right.
                    Button {
                        id: clipCancel
                        objectName: "areaClipCancel"
                        anchors { left: parent.left; bottom: parent.bottom; margins: 12 }
                        text: qsTranslate("VANTRELSTUDIO", "Cancel")
                        onClicked: clipEditor.cancel()
                    }
                    Button {
                        objectName: "areaClipApply"
                        anchors { left: clipCancel.right; leftMargin: 8; bottom: parent.bottom; bottomMargin: 12 }
                        text: qsTranslate("VANTRELSTUDIO", "Confirm")
                        onClicked: {
                            var c = clipEditor.corners
                            if (!page.vm.isConvexQuadrilateral(c[0], c[1], c[2], c[3])) {
                                clipTip.open()
                                return
                            }
                            slot.info.areaClipLT = c[0]
                            slot.info.areaClipRT = c[1]
                            slot.info.areaClipRB = c[2]
                            slot.info.areaClipLB = c[3]
                            slot.info.areaClip = true
                            slot.info.areaClipSelecting = false
                        }
                    }
                }
            }
        }

        // Nothing to show: say how to get a picture instead of a black canvas; a camera on the
        // bus still opening says so, and one the system gives no video for is named.
        Label {
            objectName: "noCameraNotice"
            readonly property var videoLess: typeof videoDeviceVM !== "undefined" ? videoDeviceVM.videoLessDevices : []
            readonly property bool opening: {
                if (typeof videoDeviceVM === "undefined")
                    return false
                const rows = videoDeviceVM.deviceGroupData
                for (let i = 0; i < rows.length; ++i)
                    if (!rows[i].isOffline)
                        return true
                return false
            }
            visible: page.noCamera && !page.covered
            anchors.centerIn: canvas
            width: Math.min(canvas.width - 32, implicitWidth)
            z: 40
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: opening ? qsTranslate("VANTRELSTUDIO", "PreviewConnectingText")
                  : videoLess.length > 0 ? qsTranslate("VANTRELSTUDIO", "PreviewNoVideoText").arg(videoLess.join(", "))
                  : qsTranslate("VANTRELSTUDIO", "NoDeviceTips")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }

        PreviewZoomPanel {
            anchors { right: canvas.right; bottom: canvas.bottom; margins: 12 }
            z: 100
            previewItem: page.item0
        }

        // The picture dimmed under an open page or panel; a press on it closes the page.
        Rectangle {
            objectName: "previewBackdrop"
            anchors.fill: canvas
            z: 55
            color: Theme.backdrop
            visible: page.covered && !page.stageHost
        }

        TrackingOverlay { anchors.fill: canvas; z: 50; avInfo: page.info0; guideAllowed: !page.covered; visible: page.item0 !== null && !(page.info0 && page.info0.isStreamStartFailed) }

        // Colour sampling and hold-to-compare of the colour grading.
        Loader {
            anchors.fill: canvas
            z: 60
            active: typeof colorGradingVM !== "undefined" && page.item0 !== null
            source: "qrc:/qml/View/ColorGrading/ColorGradingPreviewOverlay.qml"
            onLoaded: item.source = canvas
        }
    }

    // The picture is in the separate preview window: a way to bring it back.
    Button {
        objectName: "attachPreviewButton"
        visible: page.stageHost !== null
        anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter; verticalCenterOffset: toolbar.height / 2 }
        text: qsTranslate("VANTRELSTUDIO", "TooltipExitPreviewWindow")
        onClicked: CanvasWindowState.attach()
    }

    // Tool bar: view mode, formats, transport buffer, more.
    Rectangle {
        id: toolbar
        objectName: "previewToolbar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        color: Theme.surface
        RowLayout {
            // Clear of the window's side bar, the account button and the top-right buttons.
            anchors { fill: parent; leftMargin: 180; rightMargin: 196 }
            spacing: 8
            Button {
                objectName: "singleViewButton"
                icon.source: "qrc:/icons/single-view.svg"
                text: qsTranslate("VANTRELSTUDIO", "SingleView")
                checkable: true
                checked: page.vm && page.vm.singleViewModel
                onClicked: page.vm.singleViewModel = true
            }
            Button {
                objectName: "multiViewButton"
                icon.source: "qrc:/icons/multi-view.svg"
                text: qsTranslate("VANTRELSTUDIO", "MultiView")
                checkable: true
                checked: page.vm && !page.vm.singleViewModel
                onClicked: page.vm.singleViewModel = false
            }
            // The caption, where the bar has room for it.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label {
                    objectName: "appCaption"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: parent.width >= implicitWidth + 16
                    text: "VANTREL STUDIO"
                    color: Theme.text
                    font.pixelSize: Theme.titleSize
                    font.bold: true
                }
            }
            OptionBox {
                objectName: "resolutionBox"
                list: page.item0 ? page.item0.resolutionList : null
            }
            OptionBox {
                objectName: "fpsBox"
                list: page.item0 ? page.item0.fpsList : null
            }
            OptionBox {
                objectName: "transportBufferBox"
                visible: page.item0 && page.item0.transportBufferVisible
                list: page.item0 ? page.item0.transportBufferList : null
            }
            Button {
                objectName: "areaClipButton"
                icon.source: "qrc:/icons/area-clip.svg"
                text: qsTranslate("VANTRELSTUDIO", "AreaClip")
                enabled: page.info0 !== null
                onClicked: {
                    if (page.info0.areaClip)
                        page.info0.areaClip = false
                    else
                        page.info0.areaClipSelecting = !page.info0.areaClipSelecting
                }
            }
            Button {
                id: moreButton
                objectName: "moreButton"
                icon.source: "qrc:/icons/more.svg"
                text: qsTranslate("VANTRELSTUDIO", "More")
                onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
            }
        }
    }

    Menu {
        id: moreMenu
        objectName: "layerMenu"
        Repeater {
            model: page.vm && page.vm.layerList ? page.vm.layerList.list : []
            delegate: MenuItem {
                id: layerItem
                required property var modelData
                text: Theme.noMnemonic(qsTranslate("VANTRELSTUDIO", modelData.name))
                // A camera's name is shown as it is, never as markup.
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: Theme.shownText(layerItem.text)
                    font: layerItem.font
                    color: Theme.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                onTriggered: page.vm.itemLayerChanged(0, modelData.key)
            }
        }
    }

    // A combo box over one option list: shown and enabled items only as the list says.
    component OptionBox: ComboBox {
        id: box
        property var list: null
        readonly property var items: list ? list.list : []
        Layout.preferredWidth: 132
        // The figures of a camera that is gone would be stale: the box says it is offline.
        enabled: !page.noCamera && !page.cameraGone
        displayText: page.cameraGone ? qsTranslate("VANTRELSTUDIO", "Offline") : currentText
        model: items
        textRole: "name"
        currentIndex: {
            if (!list || !list.select)
                return -1
            for (var i = 0; i < items.length; ++i)
                if (items[i] === list.select)
                    return i
            return -1
        }
        delegate: Component {
            ItemDelegate {
                id: cameraItem
                required property var modelData
                width: box.width
                height: modelData.show ? implicitHeight : 0
                visible: modelData.show
                enabled: modelData.enable
                text: Theme.noMnemonic(modelData.name)
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: Theme.shownText(cameraItem.text)
                    font: cameraItem.font
                    color: Theme.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        onActivated: (index) => list.setComboxItemByIndex(items[index].index)
    }

    Dialog {
        id: clipTip
        objectName: "areaClipTip"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        Label { textFormat: Text.PlainText; text: qsTranslate("VANTRELSTUDIO", "AreaClipConvexTip"); color: Theme.text }
    }

    Dialog {
        id: firewallDialog
        objectName: "firewallDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTranslate("VANTRELSTUDIO", "FirewallWarningTitle")
        standardButtons: Dialog.Ok
        Label { textFormat: Text.PlainText; text: qsTranslate("VANTRELSTUDIO", "FirewallWarningText"); color: Theme.text }
    }

    Connections {
        target: page.vm
        function onSigShowFirewallWarningDlg() { firewallDialog.open() }
    }
}
