import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The new-version prompt and the installer download dialog of the self-update. While
// the update is forced neither can be closed or cancelled.
Item {
    id: root
    anchors.fill: parent
    readonly property var vm: typeof appUpgradeVM !== "undefined" ? appUpgradeVM : null
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }

    Connections {
        target: root.vm
        ignoreUnknownSignals: true
        function onNeedUpgrade() { newVersionDialog.open() }
        function onOpenDownloadProcessDialog() { downloadDialog.open() }
    }

    Popup {
        id: newVersionDialog
        objectName: "newVersionDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 420
        padding: 20
        closePolicy: root.vm && root.vm.forceUpgrade ? Popup.NoAutoClose : Popup.CloseOnEscape
        background: Rectangle { radius: Theme.radius; color: Theme.surface; border.color: Theme.border }
        contentItem: Column {
            spacing: 14
            Text {
                textFormat: Text.PlainText
                text: root.tr("NewVersionFound") + " " + (root.vm ? root.vm.displayVersion : "")
                color: Theme.text; font.pixelSize: Theme.titleSize; font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                width: newVersionDialog.availableWidth
                text: root.vm ? root.vm.upgradeMsg : ""
                color: Theme.textDim; font.pixelSize: Theme.fontSize; wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                VnButton {
                    objectName: "newVersionLater"
                    visible: !(root.vm && root.vm.forceUpgrade)
                    text: root.tr("Later")
                    onClicked: newVersionDialog.close()
                }
                VnButton {
                    objectName: "newVersionUpgrade"
                    primary: true
                    text: root.tr("Upgrade")
                    onClicked: {
                        newVersionDialog.close()
                        root.vm.startDownload()
                        downloadDialog.open()
                    }
                }
            }
        }
    }

    Popup {
        id: downloadDialog
        objectName: "downloadDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 420
        padding: 20
        closePolicy: root.vm && root.vm.forceUpgrade ? Popup.NoAutoClose : Popup.CloseOnEscape
        background: Rectangle { radius: Theme.radius; color: Theme.surface; border.color: Theme.border }
        contentItem: Column {
            spacing: 14
            Text { textFormat: Text.PlainText; text: root.tr("Upgrade"); color: Theme.text; font.pixelSize: Theme.titleSize }
            ProgressBar {
                width: downloadDialog.availableWidth
                visible: !(root.vm && root.vm.downloadSuc)
                value: root.vm && isFinite(root.vm.downloadProcess) ? root.vm.downloadProcess : 0
            }
            Text {
                textFormat: Text.PlainText
                visible: !(root.vm && root.vm.downloadSuc)
                // Sizes once the download has told them.
                text: root.vm && root.vm.downloadTotalSize !== "" ? root.vm.downloadSize + " / " + root.vm.downloadTotalSize : ""
                color: Theme.textDim; font.pixelSize: Theme.fontSize
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                VnButton {
                    objectName: "downloadCancel"
                    visible: !(root.vm && root.vm.forceUpgrade)
                    text: root.tr("Cancel")
                    onClicked: { root.vm.cancelDownload(); downloadDialog.close() }
                }
                VnButton {
                    objectName: "downloadInstall"
                    visible: root.vm && root.vm.downloadSuc
                    primary: true
                    text: root.tr("Install")
                    onClicked: root.vm.startInstall()
                }
            }
        }
    }
}
