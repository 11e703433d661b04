import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml/View/Account"

// The account layer in a visible root (a TestCase itself is invisible).
Item {
    id: root
    width: 1124
    height: 580

    Rectangle { anchors.fill: parent; color: "#1e1f24" }
    AccountLayer {
        id: layer
        anchors.fill: parent
    }

TestCase {
    id: tc
    name: "AccountPages"
    when: windowShown

    readonly property string region: probe.domestic ? "cn" : "global"
    readonly property string identifier: probe.domestic ? "13800000009" : "ada@example.invalid"
    readonly property string loginMethod: probe.domestic ? "login.loginWithPhonePwd" : "login.loginWithEmailPwd"
    readonly property string identifierKey: probe.domestic ? "phone" : "email"

    function shot(name) {
        for (const size of [[1124, 580], [1440, 760]]) {
            root.width = size[0]
            root.height = size[1]
            tryCompare(root.Window.window, "width", size[0])
            wait(100)  // a frame or two at the new size
            const file = probe.screenshotDir() + "/account_" + name + "_" + region + "_" + size[0] + "x" + size[1] + ".png"
            probe.remove(file)
            grabImage(root).save(file)
            verify(probe.fileSize(file) > 0, file)
        }
        root.width = 1124
        root.height = 580
    }
    function type(item, name, text) {
        const field = findChild(item, name)
        verify(field, name)
        field.text = text
    }
    function click(item, name) {
        const target = findChild(item, name)
        verify(target, name)
        verify(target.visible, name + " visible")
        mouseClick(target)
    }
    function loginPage() {
        tryVerify(() => layer.loginDialog.opened)
        tryVerify(() => layer.loginDialog.page !== null && layer.loginDialog.page.objectName !== "")
        return layer.loginDialog.page
    }

    function test_1_wrongPasswordToldInTheDialog() {
        probe.prepareUser()
        compare(findChild(layer, "avatarButton").showsImage, false, "the default figure while signed out")
        mouseClick(findChild(layer, "avatarButton"))
        const page = loginPage()
        compare(page.objectName, probe.domestic ? "loginDlgCn" : "loginDlgGlobal")
        compare(findChild(page, "appleButton") === null || !findChild(page, "appleButton").visible,
                loginVM.supportedMethods.indexOf(4) < 0)
        shot("login")
        type(page, "identifierInput", identifier)
        type(page, "passwordInput", "not-the-password")
        click(page, "loginButton")
        const error = findChild(layer.loginDialog.contentItem, "loginError")
        tryCompare(error, "text", "The password is incorrect. Please try again.", 20000)
        verify(error.visible)
        verify(!layer.toast.visible, "told in the dialog, not in a toast")
        compare(accountVM.errorMessageKey, "")
        compare(accountVM.errorMessage, "")
        verify(layer.loginDialog.opened, "a failed sign-in keeps the dialog")
        compare(loginVM.isLoading, false)
    }

    function test_2_forgotPasswordDialog() {
        const page = loginPage()
        mouseClick(findChild(page, "forgotLink"))
        tryVerify(() => layer.forgotPasswordDialog.opened)
        shot("forgot_password")
        layer.forgotPasswordDialog.close()
        tryVerify(() => !layer.forgotPasswordDialog.visible)
    }

    function test_3_registrationOpensSignIn() {
        const login = loginPage()
        mouseClick(findChild(login, "signUpLink"))
        tryVerify(() => layer.registerDialog.opened)
        tryVerify(() => !layer.loginDialog.visible)
        tryVerify(() => layer.registerDialog.page !== null)
        const page = layer.registerDialog.page
        compare(page.objectName, probe.domestic ? "registerDlgCn" : "registerDlgGlobal")
        type(page, "identifierInput", identifier)
        type(page, "codeInput", "2468")
        type(page, "passwordInput", "fresh-pass")
        type(page, "passwordAgainInput", "fresh-pass")
        compare(findChild(page, "continueButton").enabled, false, "terms not ticked")
        shot("register")
        mouseClick(findChild(page, "termsCheck"))
        compare(findChild(page, "continueButton").enabled, true)
        click(page, "continueButton")
        tryVerify(() => !layer.registerDialog.visible, 20000)
        tryVerify(() => layer.loginDialog.opened)
        const reqs = probe.requests("login.register")
        compare(reqs.length, 1)
        compare(reqs[0].req[identifierKey], identifier)
        compare(reqs[0].req.password, "fresh-pass")
        compare(reqs[0].req.verifyCode, "2468")
        compare(reqs[0].req.nickname, "")
        compare(accountVM.isLoggedIn, false, "registration does not sign in")
    }

    function test_4_signInClosesAndShowsTheAvatar() {
        const page = loginPage()
        type(page, "identifierInput", identifier)
        type(page, "passwordInput", "right-pass")
        click(page, "loginButton")
        tryVerify(() => !layer.loginDialog.visible, 20000)
        tryCompare(accountVM, "isLoggedIn", true)
        const reqs = probe.requests(loginMethod)
        compare(reqs.length, 2)
        compare(reqs[1].req[identifierKey], identifier)
        compare(reqs[1].req.password, "right-pass")
        const avatar = findChild(layer, "avatarButton")
        tryCompare(avatar, "showsImage", true, 20000)
        compare(findChild(avatar, "avatarImage").source.toString(), accountVM.headimg)
        verify(accountVM.headimg.indexOf("/files/face.png") > 0)
    }

    function test_5_nicknameSavedOnTheMePage() {
        mouseClick(findChild(layer, "avatarButton"))
        tryVerify(() => layer.avatarPopup.opened)
        compare(findChild(layer.avatarPopup, "popupNickname").text, "Ada")
        mouseClick(findChild(layer.avatarPopup, "profileButton"))
        tryVerify(() => layer.profileDialog.opened)
        compare(layer.profileDialog.currentPage, 0)
        tryCompare(findChild(layer.profileDialog, "profileAvatar"), "showsImage", true, 20000)
        shot("profile_me")
        const nick = findChild(layer.profileDialog, "nicknameInput")
        compare(nick.text, "Ada")
        nick.forceActiveFocus()
        nick.selectAll()
        keyClick(Qt.Key_G)
        keyClick(Qt.Key_R)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_C)
        keyClick(Qt.Key_E)
        keyClick(Qt.Key_Return)
        tryVerify(() => probe.requests("user.updateProfile").length === 1, 20000)
        const save = probe.requests("user.updateProfile")[0]
        compare(save.req.nickname, "grace")
        compare(save.req.headimg, accountVM.headimg)
        compare(save.req.gender, 1)
        compare(save.userid, "42")
        tryCompare(findChild(layer.toast, "toastText"), "text", "Your profile was saved.", 20000)
        tryCompare(accountVM, "isProfileUpdating", false)

        layer.profileDialog.currentPage = 1
        compare(findChild(layer.profileDialog, "identifierText").text.indexOf(probe.domestic ? "13800000001"
                                                                                           : "me@example.invalid") > 0,
                true)
        shot("profile_account")
        layer.profileDialog.currentPage = 2
        shot("profile_sign_out")
        layer.profileDialog.close()
    }
}
}
