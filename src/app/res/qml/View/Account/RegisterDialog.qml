import QtQuick
import QtQuick.Controls

// The registration dialog: the region's registration page in a loader. A completed
// registration, or the page's sign-in link, closes it and asks for the sign-in dialog.
AccountDialog {
    id: dialog
    objectName: "registerDialog"
    title: qsTranslate("VANTRELSTUDIO", "Create account")
    signal loginRequested()
    property alias page: loader.item

    Loader {
        id: loader
        objectName: "registerPageLoader"
        width: parent.width
        active: dialog.visible
        source: registerVM.registerPageUrl
    }
    Connections {
        target: registerVM
        function onRegisterCompleted() { dialog.toLogin() }
        function onNavigateToLoginPage() { dialog.toLogin() }
    }
    function toLogin() {
        if (!visible)
            return
        close()
        loginRequested()
    }
}
