import QtQuick 2.12
import "qrc:/AmporaColorSchemes"

RackComponentLogo {
    componentColorScheme: ComponentColorSchemes[componentTheme] ? ComponentColorSchemes[componentTheme].multiStepEnvelope || null : null
    logoColorScheme: LogoColorSchemes[logoTheme] ? LogoColorSchemes[logoTheme].multiStepEnvelope || null : null
}
