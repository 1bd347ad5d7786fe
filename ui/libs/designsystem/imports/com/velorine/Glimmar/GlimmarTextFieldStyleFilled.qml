import QtQml 2.12
import com.velorine.Glimmar 1.0

// A text input on the theme's text-field surface, without a border.
GlimmarTextFieldStyle {
    backgroundColor: Glimmar.theme.textField.backgroundColor
}
