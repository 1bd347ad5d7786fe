import QtQml 2.12
import com.velorine.Glimmar 1.0

// A transparent combo box with a thin border.
GlimmarComboBoxStyle {
    readonly property color backgroundColor: "transparent"
    readonly property color borderColor: Glimmar.strokeColor(Glimmar.Emphasis.Low)
}
