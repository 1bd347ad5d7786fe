import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A design-system label that turns into a one-line editor on demand.
VCTSLabelEdit {
    id: root

    property int emphasis: Glimmar.Emphasis.High
    property int style: Glimmar.TextStyle.BodyB
    property bool inverted: false

    readonly property var styleRecord: Glimmar.textStyle[Math.max(0, Math.min(Glimmar.textStyle.length - 1, style))]

    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: Glimmar.dimensions.padding.medium
    bottomPadding: Glimmar.dimensions.padding.medium

    color: Glimmar.emphasizeColor(inverted ? Glimmar.theme.content.brandInverse : Glimmar.theme.content.brandNeutral,
                                  emphasis)
    elide: Text.ElideRight
    selectedTextColor: Glimmar.theme.content.brandInverse
    selectionColor: Glimmar.theme.surface08
    verticalAlignment: Text.AlignVCenter
    font.family: Glimmar.fonts.family
    font.pixelSize: styleRecord.size
    font.weight: styleRecord.weight

    background: Rectangle {
        color: "transparent"
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : "transparent"
    }
}
