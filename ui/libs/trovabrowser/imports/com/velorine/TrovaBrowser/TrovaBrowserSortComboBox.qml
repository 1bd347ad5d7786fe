import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The rack browser's chooser of the result order: an outlined box with a
// list icon whose brightness follows the box's state, and a popup of the
// design system's combo box rows.
VCTSComboBox {
    id: root

    implicitHeight: Glimmar.dimensions.size300
    padding: Glimmar.dimensions.padding.large

    hoveredChanges: [
        PropertyChanges { target: listIcon; emphasis: Glimmar.Emphasis.Medium }
    ]
    pressedChanges: [
        PropertyChanges { target: listIcon; emphasis: Glimmar.Emphasis.Medium }
    ]
    activeChanges: [
        PropertyChanges { target: listIcon; emphasis: Glimmar.Emphasis.High }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: listIcon; emphasis: Glimmar.Emphasis.High }
    ]
    disabledChanges: [
        PropertyChanges { target: container; state: "disabled" },
        PropertyChanges { target: listIcon; emphasis: Glimmar.Emphasis.Sub }
    ]

    background: GlimmarStateContainer {
        id: container

        radius: Glimmar.dimensions.radius.small
        color: "transparent"
        border.width: Glimmar.dimensions.strokeWidth
        border.color: Glimmar.fadeColor(Glimmar.theme.border.color,
                                        (root.visualFocus ? 1 : 0) * Glimmar.theme.border.emphasisOpacityHigh)
    }

    indicator: GlimmarIcon {
        id: listIcon

        objectName: "SortIndicator"
        x: root.mirrored ? root.leftPadding - width : root.width - root.rightPadding + root.spacing
        y: (root.height - height) / 2
        icon: Glimmar.icons.viewList18
        emphasis: Glimmar.Emphasis.Low
    }

    delegate: GlimmarComboBoxItem {
        width: root.width
        highlighted: root.highlightedIndex === index
        text: d.textOf(model, modelData)
    }

    contentItem: GlimmarLabel {
        objectName: "SortText"
        text: root.displayText
        elide: Text.ElideRight
        style: Glimmar.TextStyle.BodyB
        emphasis: Glimmar.Emphasis.High
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }

    popup: VCTSComboBoxPopup {
        y: root.height
        width: root.width
        currentIndex: root.highlightedIndex
        model: root.delegateModel

        background: Rectangle {
            color: Glimmar.theme.surface03
            radius: Glimmar.dimensions.radius.small
        }
    }

    QtObject {
        id: d

        // The text of one entry: the field named by `textRole` (of an array
        // element, or the model's role), else the entry itself.
        function textOf(model, modelData) {
            var entry
            if (root.textRole === "")
                entry = modelData
            else if (Array.isArray(root.model))
                entry = modelData !== undefined && modelData !== null ? modelData[root.textRole] : undefined
            else
                entry = model ? model[root.textRole] : undefined
            return entry === undefined || entry === null ? "" : String(entry)
        }
    }
}
