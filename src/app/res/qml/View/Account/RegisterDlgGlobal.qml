import QtQuick

// Registration by e-mail address with an e-mail code.
RegisterForm {
    objectName: "registerDlgGlobal"
    width: parent ? parent.width : 360
    byPhone: false
}
