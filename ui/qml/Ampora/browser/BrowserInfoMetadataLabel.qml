import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The label column of the info panel's metadata rows.
GlimmarLabel {
    Layout.preferredWidth: Glimmar.dimensions.size1000 + Glimmar.dimensions.size100 + Glimmar.dimensions.size50
    emphasis: Glimmar.Emphasis.High
    style: Glimmar.TextStyle.BodyB
    elide: Text.ElideRight
}
