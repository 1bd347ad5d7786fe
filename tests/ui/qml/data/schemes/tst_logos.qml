import QtQuick 2.12
import QtTest 1.2
import LogoColorSchemes 1.0
import "qrc:/AmporaColorSchemes"

// The logo schemes, the logo box and the logo documents.
TestCase {
    id: testCase

    // The 157 logo keys of the default theme.
    readonly property var keys: [
        "aC30", "ampFollower", "autoFilter", "varoRoruded", "bassman", "diraZodeza2", "beatSlicerB", "bigFuzzPsi",
        "cabinetHead", "cat", "chainsaw", "chicago", "zedaziDrive", "coldPlexi", "combinator", "compPedal",
        "controlRoom", "controlRoomCustom8", "convReverb", "crossOverA", "crossOverB", "crossOverMix", "crumbix",
        "cryBaby", "decklaneDelay", "decklaneFrostverb", "decklaneReverb", "delayMan", "demon", "distortion",
        "dK3Delay", "dK3Reverb", "vedudeDedazu", "dualDelay", "echolaneAQ", "echolaneShimmer", "electricLady",
        "ensemble", "eQ_Graphic", "eQ_Param", "eQ_Shelf", "fBCompLite", "fDN28Reverb", "fender", "filterBank",
        "raduZerave", "flangerTC", "formantFilter", "fuzzAce", "gater", "globalFx", "grainDelay", "grindel",
        "grittle", "hotPlexi", "frostVerb", "irLoader", "jazzAmp", "kiloWatt", "layeron", "lead800", "lead800MK2",
        "lFO", "liftra", "limiter", "loFiHand", "loopStation", "macros", "rurudozAzaruzuRur", "metalVerb",
        "metronom", "zeRavu", "mirrovanStomp", "modProcessor", "mulhollandDrive", "multiStepEnvelope", "noiseGate",
        "noiseReduction", "oktaver", "orangePhaser", "originalCabinet", "peakFilter", "peavey5150", "phaserBT",
        "picoSynth", "plexi", "presetVolumeComponent", "pressurion", "pressurionGT", "vuzFilter", "psycheDelayic",
        "rectifier", "rectifierZarozuzad", "dirArud", "resochord", "reverseGrains", "ringModHand", "ringModulator",
        "roomora", "rotator", "sansAmp", "sidechainInputComponent", "scorcher", "divaraviZorazo", "zuroruZeduza",
        "rodedor1176", "rodedorDBX160VU", "rodedorLA2A", "rodedorLex224", "rodedorLex480", "rodedorMelloraEQ",
        "rodedorPultEQ", "rodedorVariMuComp", "soldanoHotRod", "spaceTape", "splitA", "splitB", "splitMix",
        "splitMSA", "splitMSB", "splitMSMix", "springReverb", "sSLEDynamics", "sSLGBusComp", "sSLGEQ",
        "stepSequencer", "stepSequencer2", "stereoTouch", "stompdeck2", "stompdeck3", "studioReverb",
        "dovovAdud100", "sVT", "sweepola", "swirlon", "talkWah", "tapeDeck1", "tapeDeck2", "tonarxDelay", "toneEQ",
        "tortilla", "trackMixer", "tranDes", "transpose", "trebleBooster", "tremolo", "tubeCompressor",
        "tunerComp", "turntableFX", "tweedLux", "ultraschall", "verudevEruvire", "volumePedal", "voxWahWah", "wah",
        "whammy", "wobblix"    ]
    readonly property var textLogoKeys: ["irLoader", "loopStation", "modProcessor", "stompdeck2", "stompdeck3",
        "sidechainInputComponent", "rodedorMelloraEQ", "rodedorPultEQ", "rodedorVariMuComp", "trackMixer",
        "decklaneDelay", "decklaneFrostverb", "decklaneReverb", "turntableFX"]
    readonly property var fixedComponents: ["globalFx", "irLoader", "metronom", "presetVolumeComponent", "tapeDeck1",
        "tapeDeck2", "tunerComp"]
    readonly property var matchedKeys: ["aC30", "bassman", "chicago", "zedaziDrive", "coldPlexi", "fender",
        "raduZerave", "hotPlexi", "jazzAmp", "kiloWatt", "lead800", "lead800MK2", "peavey5150", "plexi",
        "varoRoruded", "rectifier", "rectifierZarozuzad", "sVT", "soldanoHotRod", "tortilla", "tweedLux",
        "ultraschall", "dovovAdud100"]

    Component {
        id: inlineScheme

        QtObject {
            property real scale: 1
            property var logoData: []
            property real logoFixedHeight: 0
        }
    }

    Component {
        id: logoItem

        RackComponentLogo {
        }
    }

    function meshesOf(logo) {
        var out = []
        for (var i = 0; i < logo.children.length; ++i) {
            if (logo.children[i].source !== undefined && logo.children[i].gradient !== undefined)
                out.push(logo.children[i])
        }
        return out
    }

    function textOf(logo) {
        for (var i = 0; i < logo.children.length; ++i) {
            if (logo.children[i].objectName === "textLogo")
                return logo.children[i]
        }
        return null
    }

    function load(name, properties) {
        var component = Qt.createComponent("qrc:/AmporaColorSchemes/logos/" + name + "Logo.qml")
        compare(component.status, Component.Ready, component.errorString())
        var logo = component.createObject(testCase, properties || {})
        verify(logo, name)
        return logo
    }

    function test_defaultThemeParts() {
        var theme = LogoColorSchemes.defaultTheme
        var byParts = [0, 0, 0, 0]
        for (var i = 0; i < keys.length; ++i) {
            var scheme = theme[keys[i]]
            verify(scheme && scheme.logoData, keys[i])
            verify(scheme.logoData.length >= 1 && scheme.logoData.length <= 3, keys[i])
            ++byParts[scheme.logoData.length]
            var text = textLogoKeys.indexOf(keys[i]) >= 0
            compare(scheme.logoData[0].source === "", text, keys[i] + " text logo")
            if (text)
                compare(scheme.scale, 1, keys[i])
        }
        compare(keys.length, 157)
        compare(byParts[1], 134)
        compare(byParts[2], 21)
        compare(byParts[3], 2)
        compare(theme.vedudeDedazu.logoData.length, 3)
        compare(theme.rectifierZarozuzad.logoData.length, 3)
        compare(theme.surveyor, undefined)
        compare(theme.tapeDeck, undefined)
    }

    function test_matchedAndBrowserThemes() {
        var d = LogoColorSchemes.defaultTheme
        var m = LogoColorSchemes.matchedCabinetTheme
        verify(LogoColorSchemes.rurudozAzaruzuRurTheme === m)
        for (var i = 0; i < matchedKeys.length; ++i)
            verify(m[matchedKeys[i]] && m[matchedKeys[i]].logoData.length > 0, matchedKeys[i])
        var shared = ["coldPlexi", "raduZerave", "hotPlexi", "plexi", "varoRoruded", "tortilla"]
        for (i = 0; i < shared.length; ++i)
            verify(m[shared[i]] === d[shared[i]], shared[i])
        verify(m.lead800MK2 !== m.lead800)

        var b = LogoColorSchemes.componentBrowserTheme
        var present = 0
        var same = 0
        for (i = 0; i < keys.length; ++i) {
            var tile = b[keys[i]]
            if (fixedComponents.indexOf(keys[i]) >= 0) {
                compare(tile, undefined, keys[i])
                continue
            }
            verify(tile && tile.logoData.length > 0, keys[i])
            ++present
            if (tile === d[keys[i]])
                ++same
        }
        compare(present, 150)
        compare(same, 110)
        compare(b.diraZodeza2.logoFixedHeight, 26)
        compare(b.chicago.logoData[2].logoFixedHeight, 6)
        compare(b.vedudeDedazu.logoData[1].yOffset, -0.5)
    }

    function test_logoBox_data() {
        return [
            { tag: "ratio 3.0", scale: 3.0, fixed: 0, height: 28.7, width: 86 },
            { tag: "ratio 10.598", scale: 10.598, fixed: 0, height: 100 / 10.598, width: 100 },
            { tag: "fixed 17 at ratio 10", scale: 10, fixed: 17, height: 17, width: 170 },
            { tag: "ratio below the offset", scale: 0.44857, fixed: 0, height: 0, width: 0 },
            { tag: "split at a fixed height", scale: 0.44857, fixed: 17, height: 17, width: 17 * 0.44857 }
        ]
    }

    function test_logoBox(data) {
        var scheme = inlineScheme.createObject(testCase, { scale: data.scale })
        var logo = logoItem.createObject(testCase, { logoColorScheme: scheme, logoScaleOffset: 0.7,
                                                     heightConstraint: 40, widthConstraint: 100,
                                                     logoFixedHeight: data.fixed, width: 200, height: 60 })
        fuzzyCompare(logo.logoHeight, data.height, 0.06)
        fuzzyCompare(logo.logoWidth, data.width, 0.2)
        verify(isFinite(logo.logoX) && isFinite(logo.logoY))
        logo.destroy()
        scheme.destroy()
    }

    function test_partsFollowTheBox() {
        var logo = load("ColdPlexi", { width: 200, height: 60, logoScaleOffset: 0.7, widthConstraint: 100,
                                       leftLogoYOffset: -8 })
        var meshes = meshesOf(logo)
        compare(meshes.length, 2)
        for (var i = 0; i < meshes.length; ++i) {
            fuzzyCompare(meshes[i].height, logo.logoHeight, 0.001)
            fuzzyCompare(meshes[i].width, logo.logoWidth, 0.001)
            compare(meshes[i].x, 10)
            fuzzyCompare(meshes[i].y, 30 - logo.logoHeight / 2 - 8, 0.001)
        }
        verify(Qt.colorEqual(meshes[0].color, "black"))
        verify(Qt.colorEqual(meshes[1].color, "white"))
        compare(meshes[0].source.toString(), "qrc:/AmporaColorSchemes/logos/resources/LOGO_CoolPlex_A_3-01284.obj")
        logo.destroy()
    }

    function test_badgeKeepsItsPlace() {
        var logo = load("Dovuded", { logoTheme: "componentBrowserTheme", centerLogo: true, width: 180, height: 90,
                                     widthConstraint: 160, heightConstraint: 80 })
        var meshes = meshesOf(logo)
        compare(meshes.length, 3)
        var badge = meshes[2]
        compare(badge.height, 6)
        fuzzyCompare(badge.width, 6 * 3.38231, 0.001)
        fuzzyCompare(badge.x, 90 - badge.width / 2 + 59, 0.001)
        fuzzyCompare(badge.y, 90 / 4 - 3 - 13, 0.001)
        logo.widthConstraint = 60
        fuzzyCompare(badge.x, 90 - badge.width / 2 + 59, 0.001)
        verify(meshes[0].width <= 60.001)
        logo.destroy()
    }

    function test_customLogoColor() {
        var logo = load("RectifierZarozuzad", { customLogoColor: "#00ff00" })
        var meshes = meshesOf(logo)
        compare(meshes.length, 3)
        for (var i = 0; i < meshes.length; ++i)
            verify(Qt.colorEqual(meshes[i].color, "#00ff00"), "part " + i)
        logo.destroy()
        var text = load("LoopStation", { customLogoColor: "#00ff00", displayName: "Loop Machine" })
        verify(Qt.colorEqual(textOf(text).color, "#00ff00"))
        compare(meshesOf(text).length, 0)
        text.destroy()
    }

    function test_textLogo_data() {
        return [
            { tag: "two lines", document: "ControlRoom", name: "Vezezar Azov", height: 60, text: "VEZEZAR\nAZOV",
              shown: false },
            { tag: "one line at 40", document: "ControlRoom", name: "Vezezar Azov", height: 40, text: "VEZEZAR AZOV",
              shown: false },
            { tag: "ten characters", document: "LoopStation", name: "Loop Mach1", height: 60, text: "LOOP MACH1",
              shown: true, color: "white" },
            { tag: "irLoader", document: "IRLoader", name: "IR Loader", height: 60, text: "IR LOADER", shown: true,
              color: "#a6a7a9" },
            { tag: "loopStation", document: "LoopStation", name: "Loop Machine", height: 40, text: "LOOP MACHINE",
              shown: true, color: "white" }
        ]
    }

    function test_textLogo(data) {
        var logo = load(data.document, { displayName: data.name, width: 200, height: data.height })
        var text = textOf(logo)
        compare(text.text, data.text)
        compare(logo.displayTextLogo, data.shown)
        if (data.color !== undefined)
            verify(Qt.colorEqual(text.color, data.color), String(text.color))
        compare(text.x, 10)
        compare(text.y, 10)
        compare(text.font.pixelSize, 16)
        logo.destroy()
    }

    function test_unknownKeysAndThemes() {
        // A theme without the key: no scheme, nothing drawn.
        var logo = load("GlobalFx", { logoTheme: "componentBrowserTheme", displayName: "Global FX" })
        compare(logo.logoColorScheme, null)
        compare(meshesOf(logo).length, 0)
        compare(logo.displayTextLogo, false)
        logo.logoTheme = "noSuchTheme"
        logo.componentTheme = "splitBaseDepthColors"
        compare(logo.logoColorScheme, null)
        compare(logo.componentColorScheme, null)
        logo.logoTheme = "defaultTheme"
        compare(meshesOf(logo).length, 1)
        logo.destroy()
        // The plain document is a text logo in the component's text colour or white.
        var plain = logoItem.createObject(testCase, { displayName: "Something" })
        verify(plain.displayTextLogo)
        verify(Qt.colorEqual(textOf(plain).color, "white"))
        plain.destroy()
    }
}
