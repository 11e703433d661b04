import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import "qrc:/qml/Theme"

// A button's icon and text, laid out as IconLabel lays them out, with the text always plain:
// device, sink and account names are shown as they are, never read as markup.
Item {
    id: root
    property var icon
    property string text
    property font font
    property color color
    property int display: T.AbstractButton.TextBesideIcon
    property real spacing: 0
    property bool mirrored: false
    property int alignment: Qt.AlignCenter
    property real topPadding: 0
    property real leftPadding: 0
    property real rightPadding: 0
    property real bottomPadding: 0

    readonly property bool hasIcon_: display !== T.AbstractButton.TextOnly && !!icon
                                     && (icon.name !== "" || icon.source.toString() !== "")
    readonly property bool hasText_: display !== T.AbstractButton.IconOnly && text !== ""
    readonly property int hAlign_: (alignment & Qt.AlignHorizontal_Mask) || Qt.AlignHCenter
    readonly property int vAlign_: (alignment & Qt.AlignVertical_Mask) || Qt.AlignVCenter

    // The rectangle of a w x h box aligned in (rx, ry, rw, rh); mirrored swaps left and right.
    function alignedRect_(align, w, h, rx, ry, rw, rh) {
        if (mirrored && !(align & Qt.AlignAbsolute)) {
            if (align & Qt.AlignLeft)
                align = (align & ~Qt.AlignLeft) | Qt.AlignRight
            else if (align & Qt.AlignRight)
                align = (align & ~Qt.AlignRight) | Qt.AlignLeft
        }
        let x = rx
        let y = ry
        if ((align & Qt.AlignVCenter) === Qt.AlignVCenter)
            y += rh / 2 - h / 2
        else if ((align & Qt.AlignBottom) === Qt.AlignBottom)
            y += rh - h
        if ((align & Qt.AlignRight) === Qt.AlignRight)
            x += rw - w
        else if ((align & Qt.AlignHCenter) === Qt.AlignHCenter)
            x += rw / 2 - w / 2
        return Qt.rect(x, y, w, h)
    }

    readonly property var layout_: {
        const none = Qt.rect(0, 0, 0, 0)
        const aw = width - leftPadding - rightPadding
        const ah = height - topPadding - bottomPadding
        const align = hAlign_ | vAlign_
        const iw = hasIcon_ ? Math.min(image.implicitWidth, aw) : 0
        const ih = hasIcon_ ? Math.min(image.implicitHeight, ah) : 0
        const iconShown = iw > 0 && ih > 0
        let iconRect = none
        let labelRect = none
        if (display === T.AbstractButton.IconOnly) {
            if (hasIcon_)
                iconRect = alignedRect_(align, iw, ih, leftPadding, topPadding, aw, ah)
        } else if (display === T.AbstractButton.TextOnly) {
            if (hasText_)
                labelRect = alignedRect_(align, Math.min(text_.implicitWidth, aw), Math.min(text_.implicitHeight, ah),
                                     leftPadding, topPadding, aw, ah)
        } else if (display === T.AbstractButton.TextUnderIcon) {
            const gap = hasText_ && iconShown ? spacing : 0
            const tw = hasText_ ? Math.min(text_.implicitWidth, aw) : 0
            const th = hasText_ ? Math.min(text_.implicitHeight, ah - ih - gap) : 0
            const all = alignedRect_(align, Math.max(iw, tw), ih + gap + th, leftPadding, topPadding, aw, ah)
            if (hasIcon_)
                iconRect = alignedRect_(Qt.AlignHCenter | Qt.AlignTop, iw, ih, all.x, all.y, all.width, all.height)
            if (hasText_)
                labelRect = alignedRect_(Qt.AlignHCenter | Qt.AlignBottom, tw, th, all.x, all.y, all.width, all.height)
        } else {
            const gap = hasText_ && iconShown ? spacing : 0
            const tw = hasText_ ? Math.min(text_.implicitWidth, aw - iw - gap) : 0
            const th = hasText_ ? Math.min(text_.implicitHeight, ah) : 0
            const all = alignedRect_(align, iw + gap + tw, Math.max(ih, th), leftPadding, topPadding, aw, ah)
            if (hasIcon_)
                iconRect = alignedRect_(Qt.AlignLeft | Qt.AlignVCenter, iw, ih, all.x, all.y, all.width, all.height)
            if (hasText_)
                labelRect = alignedRect_(Qt.AlignRight | Qt.AlignVCenter, tw, th, all.x, all.y, all.width, all.height)
        }
        return { icon: iconRect, label: labelRect }
    }

    implicitWidth: {
        const iw = hasIcon_ ? image.implicitWidth : 0
        const tw = hasText_ ? text_.implicitWidth : 0
        const gap = hasIcon_ && hasText_ && image.implicitWidth > 0 ? spacing : 0
        return (display === T.AbstractButton.TextBesideIcon ? iw + tw + gap : Math.max(iw, tw)) + leftPadding + rightPadding
    }
    implicitHeight: {
        const ih = hasIcon_ ? image.implicitHeight : 0
        const th = hasText_ ? text_.implicitHeight : 0
        const gap = hasIcon_ && hasText_ && image.implicitWidth > 0 ? spacing : 0
        return (display === T.AbstractButton.TextUnderIcon ? ih + th + gap : Math.max(ih, th)) + topPadding + bottomPadding
    }
    baselineOffset: hasText_ ? text_.y + text_.baselineOffset : 0

    IconImage {
        id: image
        objectName: "image"
        visible: root.hasIcon_
        x: root.layout_.icon.x
        y: root.layout_.icon.y
        width: root.layout_.icon.width
        height: root.layout_.icon.height
        name: root.hasIcon_ ? root.icon.name : ""
        source: root.hasIcon_ ? root.icon.source : ""
        sourceSize: root.icon ? Qt.size(root.icon.width, root.icon.height) : Qt.size(0, 0)
        color: root.icon ? root.icon.color : "transparent"
        cache: root.icon ? root.icon.cache : true
        horizontalAlignment: root.hAlign_
        verticalAlignment: root.vAlign_
    }

    Text {
        id: text_
        objectName: "label"
        visible: root.hasText_
        x: root.layout_.label.x
        y: root.layout_.label.y
        width: root.layout_.label.width
        height: root.layout_.label.height
        text: Theme.shownText(root.text)
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        elide: Text.ElideRight
        horizontalAlignment: root.hAlign_
        verticalAlignment: root.vAlign_
    }
}
