import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// An entry of a design-system menu: icon and text, a checkmark when
// checked, the shortcut in the platform's native text, and an arrow for a
// submenu.
VCTSMenuItem {
    id: root

    readonly property int emphasis: enabled ? Glimmar.Emphasis.High : Glimmar.Emphasis.Sub

    implicitHeight: Glimmar.dimensions.size300
    leftPadding: icon.name !== "" ? Glimmar.dimensions.padding.medium : 10
    rightPadding: subMenu || checkable ? Glimmar.dimensions.padding.medium + (checkable ? indicatorRow.width : 0)
                                         + (subMenu ? arrowGlyph.width : 0)
                                       : 10
    topPadding: 0
    bottomPadding: 0

    background: GlimmarStateContainer {
        color: "transparent"
        state: !root.enabled ? "disabled" : root.highlighted ? "active" : "enabled"
    }

    contentItem: GlimmarIconLabel {
        icon: root.icon.name
        text: root.text
        emphasis: root.emphasis
    }

    arrow: GlimmarIcon {
        id: arrowGlyph

        x: root.width - width
        y: (root.height - height) / 2
        icon: Glimmar.icons.chevronRight24
        emphasis: root.emphasis
        visible: !!root.subMenu
    }

    indicator: Row {
        id: indicatorRow

        x: root.width - width - (shortcutLabel.visible ? Glimmar.dimensions.padding.large : 0)
        y: (root.height - height) / 2

        GlimmarIcon {
            objectName: "Checkmark"
            icon: Glimmar.icons.statusCheckmark16
            emphasis: root.emphasis
            visible: root.checked
        }

        GlimmarLabel {
            id: shortcutLabel

            objectName: "ShortcutText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.shortcut !== "" ? VCTSUtil.toNativeKeySequenceText(root.shortcut) : ""
            emphasis: root.enabled ? Glimmar.Emphasis.Low : Glimmar.Emphasis.Sub
            visible: text !== ""
        }
    }
}
