import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A bar of `GlimmarTab`s.
GlimmarNavigationBar {
}
