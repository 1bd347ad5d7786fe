import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0

// The scroll view document: its bars' step size and snapping, their
// placement for each scroll-bar position, their activity and arrow-key
// scrolling; and the scroll bar document's visibility.
Item {
    id: root

    width: 500
    height: 500

    VCTSScrollView {
        id: view

        width: 200
        height: 200
        verticalScrollBar: VCTSScrollBar {
            id: vertical

            width: 10
            stepSize: 0.25
        }
        horizontalScrollBar: VCTSScrollBar {
            id: horizontal

            height: 10
            orientation: Qt.Horizontal
        }

        Item {
            id: content

            implicitWidth: 600
            implicitHeight: 400
        }
    }

    VCTSScrollBar {
        id: plainBar

        x: 300
        width: 10
        height: 100
        orientation: Qt.Vertical
    }

    TestCase {
        name: "ScrollViewDocument"
        when: windowShown

        function init() {
            view.stepSizeY = 0
            view.stepSizeX = 0
            view.scrollBarPosition = VCTSScrollView.ScrollBarOverlay
            view.keyNavigationEnabled = false
            content.implicitHeight = 400
            view.contentY = 0
            view.contentX = 0
            tryCompare(view, "moving", false, 2000)
        }

        function test_stepSizeIsAFractionOfTheRange() {
            compare(view.contentHeight, 400)
            compare(vertical.stepSize, 0.25)
            compare(vertical.snapMode, T.ScrollBar.NoSnap)
            view.stepSizeY = 20
            compare(vertical.stepSize, 0.1)
            compare(vertical.snapMode, T.ScrollBar.SnapAlways)
            view.stepSizeX = 40
            compare(horizontal.stepSize, 0.1)
            view.stepSizeY = 0
            compare(vertical.stepSize, 0.25)
            compare(vertical.snapMode, T.ScrollBar.NoSnap)
        }

        function test_noRangeGivesNoStepSize() {
            view.stepSizeY = 20
            content.implicitHeight = 200
            compare(view.contentHeight, 200)
            verify(isFinite(vertical.stepSize))
            compare(vertical.stepSize, 0.25)
            content.implicitHeight = 150
            verify(isFinite(vertical.stepSize))
            compare(vertical.stepSize, 0.25)
            content.implicitHeight = 400
            compare(vertical.stepSize, 0.1)
        }

        function test_barPlacement() {
            compare(vertical.parent, view)
            compare(vertical.x, view.width - vertical.width)
            compare(vertical.height, view.height)
            compare(horizontal.y, view.height - horizontal.height)
            compare(horizontal.width, view.width)
            compare(vertical.orientation, Qt.Vertical)
            view.scrollBarPosition = VCTSScrollView.ScrollBarOutside
            compare(vertical.x, view.width)
            compare(horizontal.y, view.height)
            view.scrollBarPosition = VCTSScrollView.ScrollBarOverlay
            compare(vertical.x, view.width - vertical.width)
            compare(horizontal.y, view.height - horizontal.height)
        }

        function test_barIsActiveWhileTheContentMoves() {
            verify(!vertical.active)
            view.contentY = 50
            verify(view.movingVertically)
            verify(vertical.active)
            verify(!horizontal.active)
            tryCompare(vertical, "active", false, 2000)
        }

        function test_arrowKeysScrollOnlyWhenEnabled() {
            view.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(view.contentY, 0)
            view.keyNavigationEnabled = true
            keyClick(Qt.Key_Down)
            verify(view.contentY > 0)
            keyClick(Qt.Key_Right)
            verify(view.contentX > 0)
        }

        function test_scrollBarVisibility_data() {
            return [
                { tag: "as needed, fits", policy: T.ScrollBar.AsNeeded, size: 1.0, visible: false },
                { tag: "as needed, does not fit", policy: T.ScrollBar.AsNeeded, size: 0.5, visible: true },
                { tag: "always on, fits", policy: T.ScrollBar.AlwaysOn, size: 1.0, visible: true },
                { tag: "always off, does not fit", policy: T.ScrollBar.AlwaysOff, size: 0.5, visible: false }
            ]
        }

        function test_scrollBarVisibility(data) {
            plainBar.policy = data.policy
            plainBar.size = data.size
            compare(plainBar.visible, data.visible)
        }
    }
}
