import QtQuick
import QtTest

// The live page: the reason a platform's stream target failed is shown, and a new
// login clears it.
Item {
    id: root
    width: 1440
    height: 760

    Loader {
        id: pageLoader
        source: "qrc:/qml/Page/LivePage.qml"
    }

    TestCase {
        name: "LivePage"
        when: windowShown

        function test_stream_target_failure_is_shown() {
            const label = findChild(pageLoader.item, "liveLoginError")
            verify(label !== null)
            verify(!label.visible)
            probe.streamFailed("Douyin", "No stream key returned from Douyin")
            verify(label.visible)
            compare(label.text, "Douyin: No stream key returned from Douyin")
            probe.loginStarted("Douyin")
            verify(!label.visible)
        }
    }
}
