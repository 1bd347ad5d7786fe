import QtQuick 2.15
import QtTest 1.2
import ComponentLogos 1.0
import Dimensions 1.0
import DragHelper 1.0
import Fonts 1.0
import BrowserStyle 1.0

TestCase {
    name: "Singletons"

    function test_componentLogos() {
        var urls = ComponentLogos.urls
        compare(urls["VE Dor"].url, "qrc:/AmporaColorSchemes/logos/AC30Logo.qml")
        compare(urls["Twin Delay"].url, "qrc:/AmporaColorSchemes/logos/DualDelayLogo.qml")
        compare(urls["Vuv Azad Uzaverezud"].url, "qrc:/AmporaColorSchemes/RackComponentLogo.qml")
        compare(urls["Unknown"], undefined)
        var keys = Object.keys(urls)
        compare(keys.length, 142)
        var seen = {}
        for (var i = 0; i < keys.length; ++i) {
            var url = urls[keys[i]].url
            verify(!seen[url], "twice: " + url)
            seen[url] = true
            compare(Object.keys(urls[keys[i]]).length, 1)
        }
        compare(keys[0], "VE Dor")
        compare(keys[keys.length - 1], "Wahwah")
    }

    // Every logo document of the table loads.
    function test_logoDocumentsLoad() {
        var urls = ComponentLogos.urls
        var keys = Object.keys(urls)
        for (var i = 0; i < keys.length; ++i) {
            var component = Qt.createComponent(urls[keys[i]].url)
            compare(component.status, Component.Ready, keys[i] + ": " + component.errorString())
        }
    }

    function test_dragHelper() {
        compare(DragHelper.dragging, false)
        compare(DragHelper.source, null)
        compare(DragHelper.dropTargetComponent, null)
        DragHelper.dimensions = Qt.rect(10, 20, 30, 40)
        compare(DragHelper.top, 20)
        compare(DragHelper.bottom, 60)
        DragHelper.dimensions = Qt.rect(0, 0, 0, 0)
    }

    function test_dimensions() {
        compare([Dimensions.knobS, Dimensions.knobM, Dimensions.knobFlatS, Dimensions.labelOffset,
                 Dimensions.labelOffsetExpert], [28, 42, 21, 23, 16])
    }

    function test_browserStyle() {
        verify(BrowserStyle.frame.horizontalPadding > 0)
        compare(BrowserStyle.tiles.negativeMargins, 3)
    }

    function test_fonts_data() {
        return [
            { tag: "medium", loader: Fonts.vl_robotoMedium, family: "VL-Roboto Medium" },
            { tag: "regular", loader: Fonts.vl_robotoRegular, family: "VL-Roboto" },
            { tag: "condensed", loader: Fonts.vl_robotoCondensedRegular, family: "VL-RobotoCondensed" },
            { tag: "condensedBold", loader: Fonts.vl_robotoCondensedBold, family: "VL-RobotoCondensed Bold" },
            { tag: "oswald", loader: Fonts.vl_oswaldExtraLight, family: "VL-Oswald ExtraLight" },
            { tag: "chintzy", loader: Fonts.vl_chintzyCPU, family: "VL-Chintzy CPU BRK" }
        ]
    }

    function test_fonts(data) {
        tryCompare(data.loader, "status", FontLoader.Ready)
        compare(data.loader.name, data.family)
    }
}
