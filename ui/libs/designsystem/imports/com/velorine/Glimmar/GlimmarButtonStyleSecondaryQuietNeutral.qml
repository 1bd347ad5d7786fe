import QtQml 2.12
import com.velorine.Glimmar 1.0

// The default button style: transparent in every state, content in the
// theme's neutral colour.
GlimmarButtonStyle {
}
