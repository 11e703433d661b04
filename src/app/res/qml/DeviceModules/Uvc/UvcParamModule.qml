import QtQuick

// "uvcParam": every effect row of the controlled camera.
UvcParamList {
    objectName: "uvcParamModule"
    rows: uvcConfigVM.effectUvcParamList
}
