import QtCore
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"
import "AccountChecks.js" as Checks

// The signed-in user's profile: the "me" page (avatar, nickname, gender), the account
// page (phone number or e-mail address, password) and the sign-out page.
AccountDialog {
    id: dialog
    objectName: "profileDialog"
    title: qsTranslate("VANTRELSTUDIO", "Profile")
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    property alias currentPage: tabs.currentIndex
    property string preview  // the chosen avatar's file URL until the upload settles
    readonly property bool byPhone: accountVM.isDomestic
    readonly property bool browserSignIn: accountVM.authMethod === 3 || accountVM.authMethod === 4
    property string problem

    ColumnLayout {
        width: parent.width
        spacing: 16
        TabBar {
            id: tabs
            objectName: "profileTabs"
            Layout.fillWidth: true
            background: Rectangle { color: "transparent" }
            VnTabButton { objectName: "meTab"; text: qsTranslate("VANTRELSTUDIO", "Me") }
            VnTabButton { objectName: "accountTab"; text: qsTranslate("VANTRELSTUDIO", "Account") }
            VnTabButton { objectName: "signOutTab"; text: qsTranslate("VANTRELSTUDIO", "Sign out") }
        }
        StackLayout {
            id: pages
            Layout.fillWidth: true
            Layout.preferredHeight: children[currentIndex] ? children[currentIndex].implicitHeight : 0
            currentIndex: tabs.currentIndex

            // "me"
            ColumnLayout {
                objectName: "mePage"
                spacing: 12
                AvatarImage {
                    objectName: "profileAvatar"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 88
                    implicitHeight: 88
                    source: dialog.preview !== "" ? dialog.preview : accountVM.headimg
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        enabled: !accountVM.isProfileUpdating
                        onClicked: accountVM.selectAndUploadAvatar()
                    }
                }
                VnTextField {
                    id: nickname
                    objectName: "nicknameInput"
                    Layout.fillWidth: true
                    maximumLength: 40
                    text: accountVM.nickname
                    placeholderText: qsTranslate("VANTRELSTUDIO", "Nickname")
                    onEditingFinished: {
                        if (text !== accountVM.nickname && !accountVM.isProfileUpdating)
                            accountVM.updateProfile(text, accountVM.headimg, accountVM.gender)
                    }
                }
                RowLayout {
                    spacing: 12
                    Repeater {
                        model: [{ value: 1, label: qsTranslate("VANTRELSTUDIO", "Male") },
                                { value: 2, label: qsTranslate("VANTRELSTUDIO", "Female") },
                                { value: 0, label: qsTranslate("VANTRELSTUDIO", "Not specified") }]
                        RadioButton {
                            objectName: "gender" + modelData.value
                            text: modelData.label
                            checked: accountVM.gender === modelData.value
                            enabled: !accountVM.isProfileUpdating
                            contentItem: Text {
                                textFormat: Text.PlainText
                                leftPadding: parent.indicator.width + parent.spacing
                                text: parent.text
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                                verticalAlignment: Text.AlignVCenter
                            }
                            onClicked: {
                                if (modelData.value !== accountVM.gender)
                                    accountVM.updateProfile(accountVM.nickname, accountVM.headimg, modelData.value)
                            }
                        }
                    }
                }
            }

            // account
            ColumnLayout {
                objectName: "accountPage"
                spacing: 10
                Text {
                    textFormat: Text.PlainText
                    objectName: "identifierText"
                    text: (dialog.byPhone ? qsTranslate("VANTRELSTUDIO", "Mobile number: ")
                                          : qsTranslate("VANTRELSTUDIO", "E-mail address: "))
                          + (dialog.byPhone ? accountVM.phone : accountVM.email)
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "browserSignInMark"
                    visible: dialog.browserSignIn
                    text: accountVM.authMethod === 3 ? qsTranslate("VANTRELSTUDIO", "Signed in with Google")
                                                     : qsTranslate("VANTRELSTUDIO", "Signed in with Apple")
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSize
                }
                ColumnLayout {
                    visible: !dialog.browserSignIn
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        text: dialog.byPhone ? qsTranslate("VANTRELSTUDIO", "Change mobile number")
                                             : qsTranslate("VANTRELSTUDIO", "Change e-mail address")
                        color: Theme.textDim
                        font.pixelSize: 12
                    }
                    VnTextField {
                        id: newIdentifier
                        objectName: "newIdentifierInput"
                        Layout.fillWidth: true
                        placeholderText: dialog.byPhone ? qsTranslate("VANTRELSTUDIO", "New mobile number")
                                                        : qsTranslate("VANTRELSTUDIO", "New e-mail address")
                    }
                    VnCodeField {
                        id: identifierCode
                        objectName: "identifierCodeField"
                        Layout.fillWidth: true
                        countdown: accountVM.identifierSmsCountdown
                        sending: accountVM.isProfileUpdating
                        onSendRequested: {
                            if (dialog.newIdentifierOk())
                                accountVM.sendCodeForIdentifierChange(newIdentifier.text)
                        }
                    }
                    VnButton {
                        objectName: "changeIdentifierButton"
                        Layout.fillWidth: true
                        primary: true
                        busy: accountVM.isProfileUpdating
                        text: qsTranslate("VANTRELSTUDIO", "Confirm")
                        onClicked: {
                            if (!dialog.newIdentifierOk())
                                return
                            if (!Checks.isCode(identifierCode.text)) {
                                dialog.problem = qsTranslate("VANTRELSTUDIO", "The code has at least 4 characters.")
                                return
                            }
                            dialog.problem = ""
                            accountVM.changeIdentifier(newIdentifier.text, identifierCode.text)
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: qsTranslate("VANTRELSTUDIO", "Change password")
                        color: Theme.textDim
                        font.pixelSize: 12
                    }
                    VnCodeField {
                        id: passwordCode
                        objectName: "passwordCodeField"
                        Layout.fillWidth: true
                        countdown: accountVM.passwordSmsCountdown
                        sending: accountVM.isProfileUpdating
                        onSendRequested: accountVM.sendCodeForPasswordReset()
                    }
                    VnTextField {
                        id: newPassword
                        objectName: "newPasswordInput"
                        Layout.fillWidth: true
                        secret: true
                        maximumLength: 40
                        placeholderText: qsTranslate("VANTRELSTUDIO", "New password")
                    }
                    VnTextField {
                        id: newPasswordAgain
                        objectName: "newPasswordAgainInput"
                        Layout.fillWidth: true
                        secret: true
                        maximumLength: 40
                        placeholderText: qsTranslate("VANTRELSTUDIO", "New password again")
                    }
                    VnButton {
                        objectName: "changePasswordButton"
                        Layout.fillWidth: true
                        primary: true
                        busy: accountVM.isProfileUpdating
                        text: qsTranslate("VANTRELSTUDIO", "Change password")
                        onClicked: {
                            if (!Checks.isCode(passwordCode.text)) {
                                dialog.problem = qsTranslate("VANTRELSTUDIO", "The code has at least 4 characters.")
                                return
                            }
                            if (!Checks.isNewPassword(newPassword.text, newPasswordAgain.text)) {
                                dialog.problem = qsTranslate("VANTRELSTUDIO",
                                                             "Enter the same password twice, at most 40 characters.")
                                return
                            }
                            dialog.problem = ""
                            accountVM.changePassword(newPassword.text, passwordCode.text)
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "problemText"
                        Layout.fillWidth: true
                        visible: dialog.problem !== ""
                        text: dialog.problem
                        color: Theme.danger
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
            }

            // sign-out
            ColumnLayout {
                objectName: "signOutPage"
                spacing: 16
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTranslate("VANTRELSTUDIO", "Sign out of this account on this computer?")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    wrapMode: Text.Wrap
                }
                VnButton {
                    objectName: "signOutButton"
                    Layout.fillWidth: true
                    primary: true
                    text: qsTranslate("VANTRELSTUDIO", "Sign out")
                    onClicked: {
                        accountVM.logout()
                        dialog.close()
                    }
                }
            }
        }
    }

    FileDialog {
        id: avatarFiles
        objectName: "avatarFileDialog"
        title: qsTranslate("VANTRELSTUDIO", "Choose an avatar")
        nameFilters: ["Image files (*.jpg *.jpeg *.png *.webp)"]
        onAccepted: accountVM.applyAvatarFilePath(selectedFile.toString())
    }
    Connections {
        target: accountVM
        function onSigRequestSelectAvatar(startDir) {
            avatarFiles.currentFolder = startDir
            avatarFiles.open()
        }
        function onAvatarSelected(filePath) { dialog.preview = filePath }
        function onHeadimgChanged() { dialog.preview = "" }
        function onErrorMessageChanged(message) {
            if (message !== "")
                dialog.preview = ""
        }
    }
    function newIdentifierOk() {
        const ok = byPhone ? Checks.isMainlandMobile(newIdentifier.text) : Checks.isEmail(newIdentifier.text)
        newIdentifier.invalid = !ok
        problem = ok ? "" : (byPhone ? qsTranslate("VANTRELSTUDIO", "Enter a valid mobile number.")
                                     : qsTranslate("VANTRELSTUDIO", "Enter a valid e-mail address."))
        return ok
    }
}
