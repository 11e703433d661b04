import QtQuick
import "qrc:/qml/VnBasicComponents"

// Slider rows of one parameter group of the image-parameter view model. A slider writes
// while it moves and commits once on release and after each automatic toggle. The rows
// are kept while a report replaces a row map, so a drag goes on.
Column {
    id: list
    property var rows: []
    spacing: 10
    Repeater {
        model: list.rows.length
        VnSliderRow {
            readonly property var modelData: list.rows[index] || ({})
            width: list.width
            row: modelData
            followedAuto: modelData.followAutoFrom === "EV" ? uvcConfigVM.exposureIsAuto : false
            onMoved: function(value) { uvcConfigVM.changeUvcParam(modelData.key, value, false) }
            onReleased: uvcConfigVM.commitSonixParam(modelData.key)
            onAutoToggled: function(isAuto) {
                uvcConfigVM.changeUvcParam(modelData.key, modelData.val, isAuto)
                uvcConfigVM.commitSonixParam(modelData.key)
            }
        }
    }
}
