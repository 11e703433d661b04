pragma Singleton
import QtQuick

// The colours and sizes the pages share.
QtObject {
    readonly property color background: "#1e1f24"
    readonly property color surface: "#2a2b31"
    readonly property color surfaceRaised: "#34353c"
    readonly property color border: "#44454d"
    readonly property color text: "#e8e8ec"
    readonly property color textDim: "#a4a5ad"
    readonly property color accent: "#8f6bff"
    readonly property color danger: "#ff6b6b"
    // The ring around the control with the keyboard focus; clear on the accent colour too.
    readonly property color focusRing: "#f4f0ff"
    // Laid over the picture under an open page, panel or modal dialog.
    readonly property color backdrop: "#99000000"
    readonly property int radius: 8
    readonly property int fontSize: 14
    readonly property int titleSize: 18

    // A name for a button's or list row's text: its "&" doubled, so that it registers no
    // Alt shortcut. Content items show such a text through shownText.
    function noMnemonic(name) {
        return String(name === undefined || name === null ? "" : name).replace(/&/g, "&&")
    }
    // The text a button shows for its text: a doubled "&" is one "&".
    function shownText(text) {
        return String(text === undefined || text === null ? "" : text).replace(/&&/g, "&")
    }
}
