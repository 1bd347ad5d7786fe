import QtQuick 2.15
import ComponentColorSchemes 1.0
import com.velorine.Glimmar 1.0

// A 16-pixel round button of a frame's button column.
RackButton {
    readonly property var themeScheme: {
        const theme = typeof editor !== "undefined" && editor && editor.currentTheme ? editor.currentTheme
                                                                                     : "defaultTheme"
        return ComponentColorSchemes[theme] || ComponentColorSchemes.defaultTheme
    }

    width: 16
    height: 16
    backgroundRadius: 16
    backgroundColor: containsMouse ? "black" : Glimmar.theme.surface02
    inactiveColor: themeScheme.defaultOffButtonColor
    engaged: false
}
