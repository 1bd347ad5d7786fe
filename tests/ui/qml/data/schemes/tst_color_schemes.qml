import QtQuick 2.12
import QtTest 1.2
import ComponentColorSchemes 1.0

// The component colour schemes: keys, aliases and lists, and the builders.
TestCase {
    id: testCase

    // The 158 component keys of the default theme, aliases included.
    readonly property var keys: [
        "aC30", "ampFollower", "autoFilter", "varoRoruded", "bassman", "diraZodeza2", "beatSlicerB", "bigFuzzPsi",
        "cabinet", "cabinetHead", "cat", "chainsaw", "chicago", "zedaziDrive", "coldPlexi", "combinator",
        "compPedal", "controlRoom", "controlRoomCustom8", "convReverb", "crossOverA", "crossOverB", "crossOverMix",
        "crumbix", "cryBaby", "decklaneDelay", "decklaneFrostverb", "decklaneReverb", "delayMan", "demon",
        "distortion", "dK3Delay", "dK3Reverb", "vedudeDedazu", "dualDelay", "echolaneAQ", "echolaneShimmer",
        "electricLady", "ensemble", "eQ_Graphic", "eQ_Param", "eQ_Shelf", "fBCompLite", "fDN28Reverb", "fender",
        "filterBank", "raduZerave", "flangerTC", "formantFilter", "fuzzAce", "gater", "globalFx", "grainDelay",
        "grindel", "grittle", "hotPlexi", "frostVerb", "irLoader", "jazzAmp", "kiloWatt", "layeron", "lead800",
        "lead800MK2", "lFO", "liftra", "limiter", "loFiHand", "loopStation", "macros", "rurudozAzaruzuRur",
        "metalVerb", "metronom", "zeRavu", "mirrovanStomp", "modProcessor", "mulhollandDrive", "multiStepEnvelope",
        "noiseGate", "noiseReduction", "oktaver", "orangePhaser", "originalCabinet", "peakFilter", "peavey5150",
        "phaserBT", "picoSynth", "plexi", "presetVolumeComponent", "pressurion", "pressurionGT", "vuzFilter",
        "psycheDelayic", "rectifier", "rectifierZarozuzad", "dirArud", "resochord", "reverseGrains", "ringModHand",
        "ringModulator", "roomora", "rotator", "sansAmp", "sidechainInputComponent", "scorcher", "divaraviZorazo",
        "zuroruZeduza", "rodedor1176", "rodedorDBX160VU", "rodedorLA2A", "rodedorLex224", "rodedorLex480",
        "rodedorMelloraEQ", "rodedorPultEQ", "rodedorVariMuComp", "soldanoHotRod", "spaceTape", "splitA", "splitB",
        "splitMix", "splitMSA", "splitMSB", "splitMSMix", "springReverb", "sSLEDynamics", "sSLGBusComp", "sSLGEQ",
        "stepSequencer", "stepSequencer2", "stereoTouch", "stompdeck2", "stompdeck3", "studioReverb",
        "dovovAdud100", "surveyor", "sVT", "sweepola", "swirlon", "talkWah", "tapeDeck", "tonarxDelay", "toneEQ",
        "tortilla", "trackMixer", "tranDes", "transpose", "trebleBooster", "tremolo", "tubeCompressor",
        "tunerComp", "turntableFX", "tweedLux", "ultraschall", "verudevEruvire", "volumePedal", "voxWahWah", "wah",
        "whammy", "wobblix"    ]

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent")
        var e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance && Math.abs(a.b - e.b) <= tolerance
               && Math.abs(a.a - e.a) <= tolerance
    }

    function value(color) {
        return Qt.tint(color, "transparent").hsvValue
    }

    function test_defaultThemeKeysAndDistinctObjects() {
        var theme = ComponentColorSchemes.defaultTheme
        var distinct = []
        var withButtons = 0
        for (var i = 0; i < keys.length; ++i) {
            var scheme = theme[keys[i]]
            verify(scheme !== undefined && scheme !== null && typeof scheme === "object", keys[i])
            verify(scheme.backgroundColor !== undefined, keys[i] + " has a background")
            if (distinct.indexOf(scheme) < 0) {
                distinct.push(scheme)
                if (scheme.buttonColorScheme)
                    ++withButtons
            }
        }
        compare(keys.length, 158)
        compare(distinct.length, 153)
        compare(withButtons, 97)
    }

    function test_aliases_data() {
        var d = ComponentColorSchemes.defaultTheme
        var m = ComponentColorSchemes.matchedCabinetTheme
        return [
            { tag: "bassman", a: d.bassman, b: d.tweedLux },
            { tag: "lead800MK2", a: d.lead800MK2, b: d.lead800 },
            { tag: "controlRoom", a: d.controlRoom, b: d.controlRoomCustom8 },
            { tag: "irLoader", a: d.irLoader, b: d.controlRoomCustom8 },
            { tag: "pressurionGT", a: d.pressurionGT, b: d.pressurion },
            { tag: "matched lead800MK2", a: m.lead800MK2, b: m.lead800 },
            { tag: "rurudozAzaruzuRurTheme", a: ComponentColorSchemes.rurudozAzaruzuRurTheme, b: m }
        ]
    }

    function test_aliases(data) {
        verify(data.a !== undefined && data.a !== null)
        verify(data.a === data.b)
    }

    function test_derivedSchemesAreTheirOwnObjects() {
        var d = ComponentColorSchemes.defaultTheme
        verify(d.convReverb !== d.mirrovanStomp)
        verify(Qt.colorEqual(d.convReverb.backgroundColor, d.mirrovanStomp.backgroundColor))
        verify(Qt.colorEqual(d.convReverb.backgroundColorIr, "#6bc5de"))
        verify(Qt.colorEqual(d.cabinet.backgroundColor, d.defaultColorScheme.backgroundColor))
        compare(d.cabinet.knobColorScheme, "aqBlack")
    }

    function test_lists() {
        var depths = ComponentColorSchemes.splitBaseDepthColors
        compare(depths.length, 11)
        verify(Qt.colorEqual(depths[0], "transparent"))
        verify(Qt.colorEqual(depths[10], "#ff7d03"))
        compare(ComponentColorSchemes.controlRoomCabColors.length, 14)
        compare(ComponentColorSchemes.controlRoomVuzCabColors.length, 62)
        compare(ComponentColorSchemes.controlRoomVuzMicColors.length, 66)
        // An eight-digit colour is alpha first.
        var label = Qt.tint(ComponentColorSchemes.defaultTheme.defaultModifierKnobColorScheme.labelColor, "transparent")
        fuzzyCompare(label.a, 0xe5 / 255, 0.002)
        fuzzyCompare(label.r, 0xe5 / 255, 0.002)
    }

    function test_calculateColorScheme_data() {
        return [
            // Equal sums of red, green and blue: the light branch.
            { tag: "equal brightness", base: "#ff0000", background: "#00ff00", off: undefined,
              activeHovered: Qt.lighter("#ff0000", 1.25), inactive: Qt.rgba(0.3, 1, 0.3, 1),
              inactiveHovered: Qt.rgba(0.4, 1, 0.4, 1) },
            // A dark text on a light panel: hovered darker, off 20 % (30 %) toward black.
            { tag: "dark on light", base: "#383838", background: "#ffbd3b", off: undefined,
              activeHovered: Qt.darker("#383838", 1 / 0.75), inactive: Qt.rgba(0.8, 0.8 * 0xbd / 255, 0.8 * 0x3b / 255, 1),
              inactiveHovered: Qt.rgba(0.7, 0.7 * 0xbd / 255, 0.7 * 0x3b / 255, 1) },
            { tag: "off opacity 1 on dark", base: "#ffffff", background: "#202020", off: 1.0,
              activeHovered: Qt.lighter("#ffffff", 1.25), inactive: "#ffffff", inactiveHovered: "#ffffff" },
            { tag: "off opacity 1 on light", base: "#000000", background: "#e0e0e0", off: 1.0,
              activeHovered: Qt.darker("#000000", 1 / 0.75), inactive: Qt.rgba(0.1 * 0xe0 / 255, 0.1 * 0xe0 / 255,
                                                                                0.1 * 0xe0 / 255, 1),
              inactiveHovered: "#000000" }
        ]
    }

    function test_calculateColorScheme(data) {
        var states = ComponentColorSchemes.calculateColorScheme(data.base, data.background, data.off)
        verify(states)
        verify(near(states.active, data.base, 0.003), "active " + states.active)
        verify(near(states.activeHovered, data.activeHovered, 0.003), "activeHovered " + states.activeHovered)
        verify(near(states.inactive, data.inactive, 0.003), "inactive " + states.inactive)
        verify(near(states.inactiveHovered, data.inactiveHovered, 0.003), "inactiveHovered " + states.inactiveHovered)
    }

    function test_hoveredFollowsTheBranch() {
        var light = ComponentColorSchemes.calculateColorScheme("#ff0000", "#00ff00")
        verify(value(light.activeHovered) >= value(light.active))
        var dark = ComponentColorSchemes.calculateColorScheme("#383838", "#ffbd3b")
        verify(value(dark.activeHovered) < value(dark.active))
        // The autoFilter scheme is built the same way.
        var autoFilter = ComponentColorSchemes.defaultTheme.autoFilter.buttonColorScheme
        verify(autoFilter === dark)
    }

    function test_invertTwiceGivesTheColoursBack() {
        var states = ComponentColorSchemes.calculateColorScheme("#e9a602", "#2a2a2a")
        var inverted = ComponentColorSchemes.invertColorScheme(states)
        verify(Qt.colorEqual(inverted.active, states.inactive))
        verify(Qt.colorEqual(inverted.inactiveHovered, states.activeHovered))
        var back = ComponentColorSchemes.invertColorScheme(inverted)
        var names = ["active", "activeHovered", "inactive", "inactiveHovered"]
        for (var i = 0; i < names.length; ++i)
            verify(Qt.colorEqual(back[names[i]], states[names[i]]), names[i])
    }

    function test_equalArgumentsGiveOneObject() {
        var a = ComponentColorSchemes.calculateColorScheme("#123456", "#fedcba", 0.25)
        var b = ComponentColorSchemes.calculateColorScheme(Qt.rgba(0x12 / 255, 0x34 / 255, 0x56 / 255, 1), "#fedcba",
                                                           0.25)
        verify(a === b)
        verify(ComponentColorSchemes.invertColorScheme(a) === ComponentColorSchemes.invertColorScheme(b))
        verify(ComponentColorSchemes.calculateColorScheme("#123456", "#fedcba", 0.35) !== a)
    }

    function test_disabledKnobColorScheme() {
        var knob = ComponentColorSchemes.defaultTheme.chamberluxKnobColorScheme
        var background = ComponentColorSchemes.defaultTheme.rodedorLex224.backgroundColor
        var disabled = ComponentColorSchemes.calculateDisabledKnobColorScheme(knob, background)
        verify(disabled)
        verify(disabled === ComponentColorSchemes.defaultTheme.rodedorLex224.disabledKnobColorScheme)
        var b = Qt.tint(background, "transparent")
        var k = Qt.tint(knob.layer1Color, "transparent")
        verify(near(disabled.layer1Color, Qt.rgba(b.r * 0.7 + k.r * 0.3, b.g * 0.7 + k.g * 0.3, b.b * 0.7 + k.b * 0.3, 1),
                    0.003))
        compare(disabled.refractionColor.length, 6)
        verify(near("#" + disabled.refractionColor, Qt.rgba(b.r * 0.7 + 0.3, b.g * 0.7 + 0.3, b.b * 0.7 + 0.3, 1), 0.003))
    }

    function test_badArgumentsGiveNothing_data() {
        return [
            { tag: "base undefined", call: function () { return ComponentColorSchemes.calculateColorScheme(undefined, "#000000") } },
            { tag: "base no colour text", call: function () { return ComponentColorSchemes.calculateColorScheme("nonsense", "#000000") } },
            { tag: "background a number", call: function () { return ComponentColorSchemes.calculateColorScheme("#ffffff", 12) } },
            { tag: "base an object", call: function () { return ComponentColorSchemes.calculateColorScheme({}, "#000000") } },
            { tag: "opacity NaN", call: function () { return ComponentColorSchemes.calculateColorScheme("#ffffff", "#000000", NaN) } },
            { tag: "opacity text", call: function () { return ComponentColorSchemes.calculateColorScheme("#ffffff", "#000000", "half") } },
            { tag: "invert null", call: function () { return ComponentColorSchemes.invertColorScheme(null) } },
            { tag: "invert no states", call: function () { return ComponentColorSchemes.invertColorScheme({ active: "#fff" }) } },
            { tag: "knob by name", call: function () { return ComponentColorSchemes.calculateDisabledKnobColorScheme("aqBlack", "#000000") } },
            { tag: "knob background", call: function () {
                return ComponentColorSchemes.calculateDisabledKnobColorScheme(
                            ComponentColorSchemes.defaultTheme.chamberluxKnobColorScheme, "no colour") } }
        ]
    }

    function test_badArgumentsGiveNothing(data) {
        compare(data.call(), undefined)
    }

    function test_unknownThemesAndKeys() {
        compare(ComponentColorSchemes["noSuchTheme"], undefined)
        compare(ComponentColorSchemes.defaultTheme.noSuchKey, undefined)
        compare(ComponentColorSchemes.matchedCabinetTheme.cryBaby, undefined)
        // A consumer that looks its scheme up keeps its own colour.
        var consumer = Qt.createQmlObject('import QtQuick 2.12\nimport ComponentColorSchemes 1.0\n'
                                          + 'Rectangle { property var scheme: ComponentColorSchemes.defaultTheme["noSuchKey"]\n'
                                          + 'color: scheme ? scheme.backgroundColor : "#123456" }', testCase)
        verify(Qt.colorEqual(consumer.color, "#123456"))
        consumer.destroy()
    }

    function test_matchedCabinetTheme() {
        var m = ComponentColorSchemes.matchedCabinetTheme
        compare(m.coldPlexi.borderWidth, 2)
        verify(Qt.colorEqual(m.coldPlexi.borderColor, "#e2bc73"))
        verify(Qt.colorEqual(m.fender.borderColor, m.fender.textColor))
        verify(m.aC30.buttonColorScheme)
        verify(Qt.colorEqual(m.jazzAmp.scaleGradientColor, "black"))
        verify(m.coldPlexi !== ComponentColorSchemes.defaultTheme.coldPlexi)
    }
}
