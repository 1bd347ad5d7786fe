import QtQuick 2.12
import com.velorine.Glimmar 1.0

// The frame around a control with visual focus.
Rectangle {
    color: "transparent"
    border.width: Glimmar.dimensions.strokeWidth
    border.color: Glimmar.strokeColor(Glimmar.Emphasis.High)
    radius: Glimmar.dimensions.radius.small
}
