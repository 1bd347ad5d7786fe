import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0

// The base of list delegates: tells whether the delegate is selected and
// current. Hover is off while the view scrolls, so rows passing under a
// resting pointer do not light up.
VCTSControl {
    id: root

    readonly property bool selected: !!ListView.view && !!ListView.view.selection
                                     && ListView.view.selection.hasSelection
                                     && ListView.view.selection.isSelected(index)
    readonly property bool current: ListView.isCurrentItem

    signal pooled()
    signal reused()

    focusPolicy: Qt.TabFocus
    hoverEnabled: !(ListView.view && ListView.view.scrolling)
    ListView.onPooled: root.pooled()
    ListView.onReused: root.reused()
}
