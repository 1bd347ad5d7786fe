import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A list entry showing one line of text at the entry's emphasis.
GlimmarListItem {
    id: root

    property string text

    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large

    contentItem: GlimmarLabel {
        text: root.text
        emphasis: root.emphasis
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
