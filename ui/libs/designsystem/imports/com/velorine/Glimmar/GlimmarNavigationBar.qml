import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A bar of navigation buttons or tabs, 2 pixels apart.
VCTSNavigationBar {
    spacing: Glimmar.dimensions.spacing.extraSmall
}
