import QtQuick 2.12
import QtQml 2.14
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite.private 1.0 as P

// The scroll view documents use: the native scrolling engine with its
// implicit size taken from the content, optional arrow-key scrolling, and
// the placement and configuration of its two scroll bars. A bar's step
// size is the scroll step as a fraction of the scrollable range, so that
// dragging the bar snaps to whole steps of the content. Bars whose parent
// is another item are configured but not placed. Content is not clipped.
P.VCTSScrollView {
    id: root

    // Arrow keys scroll the view while it is interactive; each works only
    // when the bar of its axis exists.
    property bool keyNavigationEnabled: false

    // The content size is -1 until known; the implicit size never goes
    // below 0.
    implicitWidth: Math.max(0, contentWidth)
    implicitHeight: Math.max(0, contentHeight)
    Keys.enabled: interactive && keyNavigationEnabled
    Keys.onLeftPressed: d.step(event, horizontalScrollBar, false)
    Keys.onRightPressed: d.step(event, horizontalScrollBar, true)
    Keys.onUpPressed: d.step(event, verticalScrollBar, false)
    Keys.onDownPressed: d.step(event, verticalScrollBar, true)

    onHorizontalScrollBarChanged: d.placeBars()
    onVerticalScrollBarChanged: d.placeBars()
    onScrollBarPositionChanged: d.placeBars()
    Component.onCompleted: d.placeBars()

    QtObject {
        id: d

        readonly property Item horizontalParent: root.horizontalScrollBar ? root.horizontalScrollBar.parent : null
        readonly property Item verticalParent: root.verticalScrollBar ? root.verticalScrollBar.parent : null
        // The bars this document anchored last, so that a replaced bar
        // owned elsewhere loses the anchors again.
        property Item placedHorizontal: null
        property Item placedVertical: null

        function step(event, bar, forward) {
            if (!bar) {
                event.accepted = false
                return
            }
            if (forward)
                bar.increase()
            else
                bar.decrease()
        }

        // The horizontal bar lies along the bottom edge (inside, or below
        // the view when outside), the vertical bar along the right edge
        // (inside, or right of the view when outside).
        function placeBars() {
            // Read here, not through a binding: this runs from the
            // position's own change signal, before bindings may have
            // followed it.
            const outside = root.scrollBarPosition === P.VCTSScrollView.ScrollBarOutside
            const horizontal = root.horizontalScrollBar
            if (placedHorizontal && placedHorizontal !== horizontal) {
                placedHorizontal.anchors.bottom = undefined
                placedHorizontal.anchors.top = undefined
            }
            placedHorizontal = null
            if (horizontal && horizontal.parent === root) {
                horizontal.anchors.bottom = outside ? undefined : root.bottom
                horizontal.anchors.top = outside ? root.bottom : undefined
                placedHorizontal = horizontal
            }
            const vertical = root.verticalScrollBar
            if (placedVertical && placedVertical !== vertical) {
                placedVertical.anchors.right = undefined
                placedVertical.anchors.left = undefined
            }
            placedVertical = null
            if (vertical && vertical.parent === root) {
                vertical.anchors.right = outside ? undefined : root.right
                vertical.anchors.left = outside ? root.right : undefined
                placedVertical = vertical
            }
        }

        onHorizontalParentChanged: placeBars()
        onVerticalParentChanged: placeBars()
    }

    Binding {
        target: root.horizontalScrollBar
        property: "active"
        value: root.movingHorizontally
        when: root.horizontalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.horizontalScrollBar
        property: "interactive"
        value: root.interactive
        when: root.horizontalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.horizontalScrollBar
        property: "width"
        value: root.width
        when: d.horizontalParent === root
        restoreMode: Binding.RestoreBindingOrValue
    }

    // Only while the content is wider than the view: otherwise there is no
    // range to divide by.
    Binding {
        target: root.horizontalScrollBar
        property: "stepSize"
        value: root.stepSizeX / (root.contentWidth - root.width)
        when: root.horizontalScrollBar !== null && root.stepSizeX !== 0 && root.contentWidth - root.width > 0
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.horizontalScrollBar
        property: "snapMode"
        value: root.stepSizeX !== 0 ? T.ScrollBar.SnapAlways : T.ScrollBar.NoSnap
        when: root.horizontalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.verticalScrollBar
        property: "active"
        value: root.movingVertically
        when: root.verticalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.verticalScrollBar
        property: "interactive"
        value: root.interactive
        when: root.verticalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.verticalScrollBar
        property: "height"
        value: root.height
        when: d.verticalParent === root
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.verticalScrollBar
        property: "orientation"
        value: Qt.Vertical
        when: root.verticalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    // Only while the content is taller than the view.
    Binding {
        target: root.verticalScrollBar
        property: "stepSize"
        value: root.stepSizeY / (root.contentHeight - root.height)
        when: root.verticalScrollBar !== null && root.stepSizeY !== 0 && root.contentHeight - root.height > 0
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.verticalScrollBar
        property: "snapMode"
        value: root.stepSizeY !== 0 ? T.ScrollBar.SnapAlways : T.ScrollBar.NoSnap
        when: root.verticalScrollBar !== null
        restoreMode: Binding.RestoreBindingOrValue
    }
}
