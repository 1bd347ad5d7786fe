import QtQuick 2.12
import "qrc:/AmporaColorSchemes"

RackComponentLogo {
    componentColorScheme: ComponentColorSchemes[componentTheme] ? ComponentColorSchemes[componentTheme].diraZodeza2 || null : null
    logoColorScheme: LogoColorSchemes[logoTheme] ? LogoColorSchemes[logoTheme].diraZodeza2 || null : null
}
