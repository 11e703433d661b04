import QtQuick
import "qrc:/qml/Theme"

// "uvcAdvanceTitle": the advanced section's title over its rows.
Column {
    id: root
    objectName: "uvcAdvanceTitleModule"
    spacing: 8
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    Text {
        textFormat: Text.PlainText
        text: root.tr("Advanced")
        color: Theme.text
        font.pixelSize: Theme.fontSize
        font.bold: true
    }
    UvcAdvanceParamModule {
        width: root.width
    }
}
