import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A row of colour dots, 4 pixels apart.
Row {
    spacing: Glimmar.dimensions.spacing.small
}
