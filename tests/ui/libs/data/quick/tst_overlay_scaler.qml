import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtTest 1.2
import com.velorine.Utilities 1.0

Item {
    id: root

    width: 400
    height: 300

    Item {
        id: layer

        Rectangle {
            id: first

            width: 10
            height: 10
        }
    }

    OverlayScaler {
        id: scaler

        overlay: layer
        scale: 2
    }

    OverlayScaler {
        id: idle
    }

    OverlayScaler {
        id: windowScaler

        overlay: T.Overlay.overlay
        scale: 1.5
    }

    T.Popup {
        id: popup

        width: 50
        height: 20
    }

    Component {
        id: square

        Rectangle {
            width: 5
            height: 5
        }
    }

    TestCase {
        name: "OverlayScaler"
        when: windowShown

        function test_scalesEveryChildAboutItsTopLeft() {
            compare(first.scale, 2)
            compare(first.transformOrigin, Item.TopLeft)
            scaler.scale = 3
            compare(first.scale, 3)
            var later = square.createObject(layer)
            compare(later.scale, 3)
            compare(later.transformOrigin, Item.TopLeft)
            later.destroy()
        }

        function test_withoutAnOverlayCreatesNothing() {
            for (var i = 0; i < idle.children.length; ++i)
                compare(idle.children[i].count, 0)
        }

        function test_rescalesOpenPopups() {
            windowScaler.scale = 1.25
            popup.open()
            tryCompare(popup, "opened", true)
            compare(popup.scale, 1.25)
            windowScaler.scale = 2
            compare(popup.scale, 2)
            compare(popup.transformOrigin, Item.TopLeft)
            popup.close()
        }
    }
}
