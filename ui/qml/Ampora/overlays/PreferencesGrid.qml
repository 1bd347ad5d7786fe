import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The two-column grid of a preferences page: a label at the left of each
// row and its control aligned right.
GridLayout {
    readonly property int buttonAlignment: Qt.AlignRight
    readonly property int defaultPadding: Glimmar.dimensions.padding.extraLarge

    columns: 2
    rowSpacing: Glimmar.dimensions.padding.large
    implicitWidth: 450
}
