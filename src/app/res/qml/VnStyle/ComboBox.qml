import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import "qrc:/qml/Theme"

T.ComboBox {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    leftPadding: 4
    rightPadding: 4 + indicator.width + spacing
    spacing: 6
    hoverEnabled: true

    // An array model's entry is its modelData; another model's roles are on `model`.
    delegate: ItemDelegate {
        width: ListView.view.width
        text: Theme.noMnemonic(control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole]
                                                                                 : model[control.textRole])
                                                 : modelData)
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: Text {
        x: control.width - width - 4
        y: control.topPadding + (control.availableHeight - height) / 2
        text: "▾"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.pixelSize: Theme.fontSize
        opacity: control.enabled ? 1.0 : 0.5
    }

    contentItem: T.TextField {
        leftPadding: 0
        rightPadding: 0
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: Theme.text
        selectionColor: Theme.accent
        selectedTextColor: "#ffffff"
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1.0 : 0.5
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 24
        radius: Theme.radius
        color: control.down ? Theme.surface : control.hovered ? Qt.lighter(Theme.surfaceRaised, 1.15) : Theme.surfaceRaised
        border.width: control.visualFocus || control.activeFocus && control.editable ? 2 : 1
        border.color: control.visualFocus ? Theme.focusRing : control.activeFocus && control.editable ? Theme.accent : Theme.border
        opacity: control.enabled ? 1.0 : 0.5
    }

    popup: T.Popup {
        y: control.height + 2
        width: Math.max(control.width, 120)
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, control.Window.height - 40)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            T.ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: Theme.radius
            color: Theme.surface
            border.color: Theme.border
        }
    }
}
