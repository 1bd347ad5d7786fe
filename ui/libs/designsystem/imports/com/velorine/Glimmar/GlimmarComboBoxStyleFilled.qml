import QtQml 2.12
import com.velorine.Glimmar 1.0

// A combo box on the theme's raised surface, without a border.
GlimmarComboBoxStyle {
    backgroundColor: Glimmar.theme.surface02
}
