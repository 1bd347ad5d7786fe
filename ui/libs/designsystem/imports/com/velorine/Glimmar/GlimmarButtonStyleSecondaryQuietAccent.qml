import QtQml 2.12
import com.velorine.Glimmar 1.0

// Transparent in every state, content in the accent colour. Magenta marks
// an accent nobody chose.
GlimmarButtonStyle {
    property color accent: "magenta"

    readonly property color contentColor: accent
}
