import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0

// The base of grid delegates: tells whether the delegate is selected and
// current. Hover is off while the view scrolls.
VCTSControl {
    id: root

    readonly property bool selected: !!GridView.view && !!GridView.view.selection
                                     && GridView.view.selection.hasSelection
                                     && GridView.view.selection.isSelected(index)
    readonly property bool current: GridView.isCurrentItem

    focusPolicy: Qt.TabFocus
    hoverEnabled: !(GridView.view && GridView.view.scrolling)
}
