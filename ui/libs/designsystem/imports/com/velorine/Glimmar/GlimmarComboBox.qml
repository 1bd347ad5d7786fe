import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's combo box: the current text in a text field (read
// only unless `editable`), a chevron that brightens with the state, and an
// elevated popup of `GlimmarComboBoxItem` rows. A read-only text too long
// for the box is elided at the right and never scrolls; an editable one
// keeps its full text and scrolls.
VCTSComboBox {
    id: root

    property GlimmarComboBoxStyle style: GlimmarComboBoxStyleFilled {}

    implicitHeight: Glimmar.dimensions.size300

    hoveredChanges: [
        PropertyChanges { target: chevron; emphasis: Glimmar.Emphasis.Medium }
    ]
    pressedChanges: [
        PropertyChanges { target: chevron; emphasis: Glimmar.Emphasis.Medium }
    ]
    activeChanges: [
        PropertyChanges { target: chevron; emphasis: Glimmar.Emphasis.High }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: chevron; emphasis: Glimmar.Emphasis.High }
    ]
    disabledChanges: [
        PropertyChanges { target: container; state: "disabled" },
        PropertyChanges { target: chevron; emphasis: Glimmar.Emphasis.Sub }
    ]

    background: GlimmarStateContainer {
        id: container

        radius: Glimmar.dimensions.radius.small
        color: d.style.backgroundColor
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : d.style.borderColor
    }

    indicator: GlimmarIcon {
        id: chevron

        x: root.mirrored ? 0 : root.width - width
        y: (root.height - height) / 2
        icon: Glimmar.icons.chevronDown24
        emphasis: Glimmar.Emphasis.Low
    }

    contentItem: GlimmarTextFieldBase {
        id: field

        width: root.availableWidth
        readOnly: !root.editable
        // A click anywhere on a read-only box reaches the combo box.
        enabled: !readOnly
        color: Glimmar.emphasizeColor(Glimmar.theme.content.brandNeutral,
                                      root.enabled ? Glimmar.Emphasis.High : Glimmar.Emphasis.Sub)
        leftPadding: root.mirrored ? 0 : Glimmar.dimensions.padding.large
        rightPadding: root.mirrored ? Glimmar.dimensions.padding.large : 0
        text: readOnly && d.truncated ? metrics.elidedText : root.displayText
        autoScroll: !(readOnly && d.truncated)
        validator: root.validator
        inputMethodHints: root.inputMethodHints
        selectByMouse: root.selectTextByMouse
    }

    delegate: GlimmarComboBoxItem {
        width: root.width
        highlighted: root.highlightedIndex === index
        text: d.textOf(model, modelData)
    }

    popup: VCTSComboBoxPopup {
        y: root.height + Glimmar.dimensions.spacing.extraSmall
        width: root.width
        topPadding: Glimmar.dimensions.padding.medium
        bottomPadding: Glimmar.dimensions.padding.medium
        currentIndex: root.highlightedIndex
        model: root.delegateModel

        background: Rectangle {
            color: Glimmar.theme.surface03
            radius: Glimmar.dimensions.radius.small
            layer.enabled: true
            layer.effect: GlimmarElevationEffect {
                elevation: Glimmar.Elevation.Level2
            }
        }
    }

    TextMetrics {
        id: metrics

        font: field.font
        text: root.displayText
        elide: Text.ElideRight
        elideWidth: d.textWidth
    }

    QtObject {
        id: d

        // A style set to null counts as the default style.
        readonly property GlimmarComboBoxStyle style: root.style ? root.style : fallbackStyle
        readonly property GlimmarComboBoxStyle fallbackStyle: GlimmarComboBoxStyleFilled {}
        readonly property real textWidth: Math.max(0, root.availableWidth - field.leftPadding - field.rightPadding)
        readonly property bool truncated: metrics.advanceWidth > textWidth

        // The text of one model entry: the field named by `textRole` (of
        // the entry of an array, or the model's role), else the entry.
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
