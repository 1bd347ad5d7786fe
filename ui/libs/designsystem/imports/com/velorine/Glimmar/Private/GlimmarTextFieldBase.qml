import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The one-line text input under the design system's fields: its font,
// paddings, text and selection colours. `large` switches from the 12-pixel
// to the 14-pixel text style.
VCTSTextField {
    id: root

    property bool large: false
    readonly property int textStyle: large ? Glimmar.TextStyle.BodyA : Glimmar.TextStyle.BodyB

    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding
    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: Glimmar.dimensions.padding.medium
    bottomPadding: Glimmar.dimensions.padding.medium

    font.family: Glimmar.fonts.family
    font.pixelSize: Glimmar.textStyle[textStyle].size
    font.weight: Glimmar.textStyle[textStyle].weight
    color: Glimmar.emphasizeColor(Glimmar.theme.content.brandNeutral,
                                  enabled ? Glimmar.Emphasis.High : Glimmar.Emphasis.Sub)
    selectedTextColor: Glimmar.theme.content.brandInverse
    selectionColor: Glimmar.theme.textField.selectionColor
    verticalAlignment: TextInput.AlignVCenter
}
