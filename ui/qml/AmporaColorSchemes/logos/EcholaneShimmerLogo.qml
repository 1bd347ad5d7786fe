import QtQuick 2.12
import "qrc:/AmporaColorSchemes"

RackComponentLogo {
    componentColorScheme: ComponentColorSchemes[componentTheme] ? ComponentColorSchemes[componentTheme].echolaneShimmer || null : null
    logoColorScheme: LogoColorSchemes[logoTheme] ? LogoColorSchemes[logoTheme].echolaneShimmer || null : null
}
