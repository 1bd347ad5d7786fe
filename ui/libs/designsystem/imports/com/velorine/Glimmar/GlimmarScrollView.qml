import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A clipped scroll view with the design system's scroll bars; small ones
// with `smallScrollBars`.
VCTSScrollView {
    id: root

    property bool smallScrollBars: false

    clip: true

    verticalScrollBar: GlimmarScrollBar {
        small: root.smallScrollBars
    }
    horizontalScrollBar: GlimmarScrollBar {
        small: root.smallScrollBars
    }
}
