import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0

Item {
    id: root

    width: 300
    height: 200

    Item {
        id: owner

        width: 50
        height: 20
    }

    VCTSToolTipPopup {
        id: popup

        parent: owner
        contentItem: Text {
            text: popup.text
        }
    }

    TestCase {
        name: "VCTSToolTipPopup"
        when: windowShown

        function init() {
            popup.hide()
            popup.delay = 0
            popup.timeout = 0
            tryCompare(popup, "visible", false)
        }

        function test_showOpensAtOnceWithoutDelay() {
            popup.show("now")
            verify(popup.visible)
            compare(popup.text, "now")
            compare(popup.timeout, -1)
            verify(popup.implicitWidth > 0)
        }

        function test_delayOpensLater() {
            popup.delay = 150
            popup.show("later", 0)
            verify(!popup.visible)
            tryCompare(popup, "visible", true, 2000)
        }

        function test_hidingBeforeTheDelayNeverOpens() {
            popup.delay = 150
            popup.show("never", 0)
            popup.hide()
            wait(300)
            verify(!popup.visible)
        }

        function test_timeoutClosesWhileDisplayStays() {
            popup.show("brief", 150)
            verify(popup.visible)
            tryCompare(popup, "visible", false, 2000)
            verify(popup.display)
        }

        function test_newTimeoutWhileVisibleStartsIt() {
            popup.show("open", 0)
            wait(50)
            verify(popup.visible)
            popup.timeout = 100
            tryCompare(popup, "visible", false, 2000)
        }

        function test_showingAgainKeepsItOpen() {
            popup.show("first", 0)
            popup.show("second", 0)
            verify(popup.visible)
            compare(popup.text, "second")
        }
    }
}
