import QtQml 2.12
import com.velorine.Glimmar 1.0

// A transparent text input with a thin border.
GlimmarTextFieldStyle {
    readonly property color backgroundColor: "transparent"
    readonly property color borderColor: Glimmar.strokeColor(Glimmar.Emphasis.Low)
}
