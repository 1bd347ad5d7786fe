import QtQuick 2.12
import "qrc:/AmporaColorSchemes"

RackComponentLogo {
    componentColorScheme: ComponentColorSchemes[componentTheme] ? ComponentColorSchemes[componentTheme].orangePhaser || null : null
    logoColorScheme: LogoColorSchemes[logoTheme] ? LogoColorSchemes[logoTheme].orangePhaser || null : null
}
