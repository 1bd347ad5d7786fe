pragma Singleton

import QtQml 2.12

// Arc sizes of the busy spinner by `GlimmarBusySpinner.Size` (ExtraSmall,
// Small, Medium, Large) and periods in milliseconds by
// `GlimmarBusySpinner.Speed` (Fast, Medium, Slow).
QtObject {
    readonly property var thickness: [1, 1, 2, 3]
    readonly property var radius: [7, 8, 10, 21]
    readonly property var period: [1000, 1250, 1500]
}
