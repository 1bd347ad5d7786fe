import QtQuick 2.12
import "qrc:/AmporaColorSchemes"

RackComponentLogo {
    componentColorScheme: ComponentColorSchemes[componentTheme] ? ComponentColorSchemes[componentTheme].distortion || null : null
    logoColorScheme: LogoColorSchemes[logoTheme] ? LogoColorSchemes[logoTheme].distortion || null : null
}
