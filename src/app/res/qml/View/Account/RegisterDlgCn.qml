import QtQuick

// Registration by mobile number with an SMS code.
RegisterForm {
    objectName: "registerDlgCn"
    width: parent ? parent.width : 360
    byPhone: true
}
