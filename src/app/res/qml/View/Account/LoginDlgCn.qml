import QtQuick

// Sign-in by mobile number with a password or an SMS code.
LoginForm {
    objectName: "loginDlgCn"
    width: parent ? parent.width : 360
    byPhone: true
}
