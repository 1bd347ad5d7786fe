import QtQuick 2.15
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's list: the design system's scroll bar and drop
// marker on the control library's list.
VCTSList {
    id: root

    drag.dropIndicator: GlimmarListDropIndicator {
        width: root.width
    }
    scrollBar: GlimmarScrollBar {}
}
