import QtQuick 2.15
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A split view whose dividers widen and light up under the pointer.
VCTSSplitView {
    id: root

    handle: GlimmarSplitViewHandle {
        orientation: root.orientation === Qt.Vertical ? Qt.Horizontal : Qt.Vertical
    }
}
