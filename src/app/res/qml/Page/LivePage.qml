import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"

// The live page: one card per destination, the add card while fewer than four (or the
// waiting card of a login), the add-platform and custom-destination dialogs.
Rectangle {
    id: page
    objectName: "livePage"
    color: Theme.surface
    radius: Theme.radius
    // Two cards a row, each as wide as its buttons need.
    readonly property real cardWidth: Math.max(250, widestButtons.implicitWidth + 20)
    implicitWidth: 2 * cardWidth + 12 + 32
    implicitHeight: 400

    property var vm: liveVM
    property var flow: outputFlowVM
    signal closeRequested()

    function tr(key, english) {
        const t = qsTranslate("VANTRELSTUDIO", key)
        return t !== key ? t : english
    }

    // Called by the view model (queued) to fill and open the custom dialog.
    function openCustom(id, name, url, key, iconName, platformTitleKey) {
        customDialog.destId = id
        customDialog.iconName = iconName
        nameField.text = name
        urlField.text = url
        keyField.text = key
        customDialog.title = platformTitleKey ? tr(platformTitleKey, platformTitleKey) : tr("CustomizedText", "Customized")
        customDialog.open()
    }

    Component.onCompleted: vm.setLiveItem(page)
    Component.onDestruction: vm.setLiveItem(null)

    // The reason a platform's login or stream target failed (for example no stream key),
    // shown until the next attempt.
    property string loginError: ""
    Connections {
        target: page.vm
        function onSigOAuthLoginStarted(platform) { page.loginError = "" }
        function onSigOAuthLoginCompleted(platform, success, error) {
            page.loginError = success ? "" : platform + ": " + error
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label { textFormat: Text.PlainText; text: page.tr("LiveText", "Live"); color: Theme.text; font.pixelSize: Theme.titleSize; font.bold: true }
            Item { Layout.fillWidth: true }
            Button { objectName: "liveCloseButton"; text: "\u2715"; flat: true; onClicked: page.closeRequested() }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "liveLoginError"
            visible: page.loginError !== ""
            text: page.loginError
            color: "#ff6b6b"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        // The cards scroll where the panel is shorter than they are.
        Flickable {
            id: cardArea
            objectName: "liveCardArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: cards.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: cardArea.contentHeight > cardArea.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            GridLayout {
                id: cards
                width: cardArea.width
                columns: 2
                columnSpacing: 12
                rowSpacing: 12

                Repeater {
                    model: page.vm.liveList
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        required property int index
                        objectName: "liveCard" + index
                        Layout.preferredWidth: page.cardWidth
                        Layout.preferredHeight: Math.max(120, cardColumn.implicitHeight + 20)
                        color: Theme.surfaceRaised
                        radius: Theme.radius
                        border.color: modelData.pushLost || modelData.reconnectAttempt > 0 ? Theme.danger
                                      : modelData.playing && !modelData.connecting ? Theme.accent : Theme.border

                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 10
                            RowLayout {
                                Layout.fillWidth: true
                                Image { source: card.modelData.platformIcon; sourceSize.height: 24; Layout.preferredHeight: 24 }
                                Label { textFormat: Text.PlainText; text: card.modelData.name; color: Theme.text; elide: Text.ElideRight; Layout.fillWidth: true }
                                Label { textFormat: Text.PlainText; objectName: "liveTime"; text: card.modelData.playTimeStr; color: Theme.textDim
                                        visible: card.modelData.playing }
                            }
                            Label { textFormat: Text.PlainText; text: card.modelData.platform; color: Theme.textDim
                                    elide: Text.ElideRight; Layout.fillWidth: true }
                            // A broken push being resumed, or lost after the last attempt.
                            Label {
                                textFormat: Text.PlainText
                                objectName: "liveStatus" + card.index
                                visible: text !== ""
                                text: card.modelData.reconnectAttempt > 0
                                      ? page.tr("LiveReconnectingText", "Connection lost. Reconnecting (attempt %1 of %2)…")
                                            .arg(card.modelData.reconnectAttempt).arg(card.modelData.reconnectAttemptsMax)
                                      : card.modelData.pushLost
                                        ? page.tr("LiveReconnectFailedText", "The stream stopped: it could not be reconnected. Check your network and the server, then start it again.")
                                        : ""
                                color: Theme.danger
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Button {
                                    objectName: "liveToggle" + card.index
                                    enabled: !card.modelData.connecting
                                    text: card.modelData.connecting ? page.tr("Loading", "Loading")
                                          : card.modelData.playing ? page.tr("Stop", "Stop") : page.tr("Live", "Live")
                                    icon.source: ""
                                    onClicked: page.flow.toggleLive(card.index)
                                    BusyIndicator { anchors.right: parent.right; height: parent.height; width: height
                                                    running: card.modelData.connecting; visible: running }
                                }
                                Button {
                                    objectName: "liveEdit" + card.index
                                    text: page.tr("Edit", "Edit")
                                    enabled: !card.modelData.playing
                                    onClicked: page.vm.editLive(card.modelData.id)
                                }
                                Button {
                                    objectName: "liveRemove" + card.index
                                    text: page.tr("Remove", "Remove")
                                    enabled: !card.modelData.playing
                                    onClicked: page.vm.removeLive(card.modelData.id)
                                }
                            }
                        }
                    }
                }

                // The add card, or the waiting card while a login runs.
                Rectangle {
                    objectName: "liveAddCard"
                    visible: page.vm.liveList.length < 4 || page.vm.isWaitingAuth
                    Layout.preferredWidth: page.cardWidth
                    Layout.preferredHeight: 120
                    color: Theme.surfaceRaised
                    radius: Theme.radius
                    border.color: Theme.border
                    ColumnLayout {
                        anchors.centerIn: parent
                        visible: page.vm.isWaitingAuth
                        Label { textFormat: Text.PlainText; objectName: "waitingText"; color: Theme.text
                                text: page.tr("WaitToAuthorize", "Waiting for authorization from %1...").arg(page.vm.pendingAuthPlatform) }
                        Button { objectName: "waitingCancel"; text: page.tr("Cancel", "Cancel"); onClicked: page.vm.cancelPendingAuth() }
                    }
                    Button {
                        objectName: "liveAddButton"
                        anchors.centerIn: parent
                        visible: !page.vm.isWaitingAuth
                        text: "+"
                        onClicked: addDialog.open()
                    }
                }
            }
        }
    }

    // A card's buttons with their widest texts: the width a card needs.
    RowLayout {
        id: widestButtons
        visible: false
        Button {
            text: [page.tr("Loading", "Loading"), page.tr("Stop", "Stop"), page.tr("Live", "Live")]
                  .reduce((a, b) => b.length > a.length ? b : a)
        }
        Button { text: page.tr("Edit", "Edit") }
        Button { text: page.tr("Remove", "Remove") }
    }

    Dialog {
        id: addDialog
        objectName: "addPlatformDialog"
        title: page.tr("AddPlatform", "Add a platform")
        modal: true
        // In the middle of the window, not of the panel.
        parent: Overlay.overlay
        anchors.centerIn: parent
        standardButtons: Dialog.Cancel
        GridLayout {
            columns: 3
            Repeater {
                model: ["YouTube", "Twitch", "Facebook", "Kuaishou", "Douyin", "TikTok", "Instagram", "Twitter", "Trovo"]
                delegate: Button {
                    required property string modelData
                    objectName: "platform" + modelData
                    text: modelData
                    onClicked: { addDialog.close(); page.vm.selectLiveAdd(modelData) }
                }
            }
            Button {
                objectName: "platformCustomized"
                text: page.tr("CustomizedText", "Customized")
                onClicked: { addDialog.close(); page.vm.selectLiveAdd("Customized", "CustomizedText") }
            }
        }
    }

    Dialog {
        id: customDialog
        objectName: "customDialog"
        property int destId: -1
        property string iconName: "customized"
        title: page.tr("CustomizedText", "Customized")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: page.vm.customeConfirm(destId, nameField.text, urlField.text, keyField.text, iconName)
        ColumnLayout {
            spacing: 10
            TextField { id: nameField; objectName: "RtmpName"; Layout.preferredWidth: 360; placeholderText: page.tr("RtmpName", "Name") }
            TextField { id: urlField; objectName: "RtmpUrl"; Layout.preferredWidth: 360; placeholderText: page.tr("RtmpUrl", "Server URL") }
            TextField { id: keyField; objectName: "RtmpKey"; Layout.preferredWidth: 360; placeholderText: page.tr("StreamKey", "Stream key")
                        echoMode: TextInput.Password }
        }
    }
}
