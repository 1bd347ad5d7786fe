import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora"
import "qrc:/Ampora/rack"

// The amplifier frame's knob layout rule, the VE Dor's knob row and the
// matched-cabinet frame's run-time knobs, on stand-in panel objects.
Item {
    id: scene

    width: 800
    height: 800

    Component {
        id: ampMaker

        RackComponentAmp {
            width: 726
        }
    }

    Component {
        id: paramMaker

        FakeParam { }
    }

    // A matched-cabinet panel object: the cabinet's name and the stepping
    // calls, with the parameters the frame binds.
    Component {
        id: cabinetPanelMaker

        QtObject {
            property string name: "RurudozAzaruzuRur"
            property string displayName: "Rurudoz Azaruzu Rur"
            property string cabinet: ""
            property string presetName: ""
            property int viewMode: 1
            property bool visible: true
            property bool selected: false
            property int splitBaseDepth: 0
            property var parameters: ({})
            property var leftLevelMeter: QtObject { property real value: 0; property bool peak: false }
            property var rightLevelMeter: QtObject { property real value: 0; property bool peak: false }
            property int steps: 0
            function nextCabinet() { steps += 1 }
            function prevCabinet() { steps -= 1 }
        }
    }

    Component {
        id: cabinetMaker

        RackComponentMatchedCabinet {
            width: 726
            isRurudozAzaruzuRur: true
        }
    }

    // A plain panel object for the family frames.
    Component {
        id: plainPanelMaker

        QtObject {
            property string name: "Panel"
            property string displayName: "Panel"
            property string presetName: ""
            property int viewMode: 1
            property bool visible: true
            property bool selected: false
            property int splitBaseDepth: 0
            property var parameters: ({})
        }
    }

    // A panel object whose parameters are stand-ins for the given ids.
    function panelWith(ids, name) {
        const parameters = {}
        for (const id of ids)
            parameters[id] = paramMaker.createObject(scene, { name: id })
        return plainPanelMaker.createObject(scene, { name: name, parameters: parameters })
    }

    TestCase {
        name: "PanelFrames"
        when: windowShown

        function childNamed(item, name) {
            for (let i = 0; i < item.children.length; ++i)
                if (item.children[i].objectName === name)
                    return item.children[i]
            return null
        }

        function knobsOf(frame) {
            const row = frame.rowMid
            const knobs = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "volumeKnob" || row.children[i].objectName === "airKnob")
                    knobs.push(row.children[i])
            return knobs
        }

        // Every family frame loads in each view with its heights; a frame
        // without a big row keeps its mid height in the big view.
        function test_familyFrames_data() {
            return [
                { tag: "Fixed", mid: 85, big: 85 },
                { tag: "Reverb", mid: 85, big: 85 },
                { tag: "UndulaPack", mid: 170, big: 170 },
                { tag: "ShardoPack", mid: 170, big: 170 },
                { tag: "Decklane", mid: 85, big: 85 },
                { tag: "ZK", mid: 170, big: 170 },
                { tag: "FirmlineMix", mid: 170, big: 170 },
                { tag: "Pressurion", mid: 170, big: 230 },
                { tag: "AmpLarge", mid: 216, big: 216 },
                { tag: "Plex", mid: 216, big: 216 },
                { tag: "Lead", mid: 216, big: 216 },
                { tag: "Rectifier", mid: 216, big: 216 },
                { tag: "Tweed", mid: 216, big: 216 },
                { tag: "Fire", mid: 216, big: 216 }
            ]
        }

        function test_familyFrames(data) {
            const maker = Qt.createComponent("qrc:/Ampora/rack/RackComponent" + data.tag + ".qml")
            compare(maker.status, Component.Ready, maker.errorString())
            const panel = createTemporaryObject(plainPanelMaker, scene)
            const frame = createTemporaryObject(maker, scene, { qComponentUI: panel })
            verify(frame)
            compare(frame.height, data.mid)
            panel.viewMode = 2
            compare(frame.height, data.big)
            panel.viewMode = 0
            compare(frame.height, data.mid === 216 ? 39 : frame.smallHeight)
            panel.viewMode = 7
            compare(frame.state, "small", "a view mode out of range is the small view")
        }

        function descendantNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = descendantNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function ampFamily(tag, panelName, ids) {
            const maker = Qt.createComponent("qrc:/Ampora/rack/RackComponent" + tag + ".qml")
            compare(maker.status, Component.Ready, maker.errorString())
            const panel = panelWith(ids, panelName)
            const frame = createTemporaryObject(maker, scene, { qComponentUI: panel, width: 726 })
            verify(frame)
            return [frame, panel]
        }

        // The families with a knob row of their own: knobs in order at the
        // layout's centres, bound to their parameters; the hairlines between
        // the groups; the power section only in the big view (none on Fire).
        function test_ampFamilyKnobRows_data() {
            return [
                { tag: "Plex", ids: ["V1", "V2", "B", "M", "T", "Pr"], centres: [140, 224, 328, 398, 468, 565],
                  separators: [(224 + 21 + 328 - 14) / 2, (468 + 14 + 565 - 14) / 2], expert: true },
                { tag: "Rectifier", ids: ["Gn", "Bs", "Mid", "Trb", "Prs", "Mast"],
                  centres: [140, 264, 348, 432, 549, 640],
                  separators: [(140 + 21 + 264 - 14) / 2, (432 + 14 + 549 - 21) / 2], expert: true },
                // The large gap comes out at 79.5: held at 80, the last gap takes
                // the rounding back.
                { tag: "Fire", ids: ["gain", "low", "mid", "treble", "master"], centres: [160, 275, 353, 431, 545],
                  separators: [(160 + 21 + 275 - 14) / 2, (431 + 14 + 545 - 14) / 2], expert: false }
            ]
        }

        function test_ampFamilyKnobRows(data) {
            const [frame, panel] = ampFamily(data.tag, "Panel", data.ids)
            const centres = frame.knobCenterXs
            compare(centres, data.centres)
            for (let i = 0; i < data.ids.length; ++i) {
                const knob = descendantNamed(frame.rowMid, "knob_" + data.ids[i])
                verify(knob, data.ids[i])
                compare(knob.param, panel.parameters[data.ids[i]])
                fuzzyCompare(knob.x + knob.width / 2, centres[i], 0.5)
            }
            const separators = []
            const walk = item => {
                if (item.objectName === "separator" && item.visible)
                    separators.push(item.x + item.width / 2)
                for (let j = 0; j < item.children.length; ++j)
                    walk(item.children[j])
            }
            walk(frame)
            compare(separators.length, data.separators.length)
            for (let i = 0; i < data.separators.length; ++i)
                fuzzyCompare(separators[i], data.separators[i], 0.01)
            const expert = descendantNamed(frame, "rowExpert")
            compare(!!expert, data.expert)
            if (expert) {
                verify(!expert.visible)
                panel.viewMode = 2
                verify(expert.visible)
            }
        }

        // The Lead frame tells the MK2 from the other model: the gain switch
        // or the "Boost" button, and Bias and Response one knob spacing apart.
        function test_leadModels_data() {
            return [
                { tag: "MK2", name: "Lead800MK2", mk2: true },
                { tag: "the other model", name: "Lead800", mk2: false }
            ]
        }

        function test_leadModels(data) {
            const [frame, panel] = ampFamily("Lead", data.name, ["Hg", "Rsp", "Bi", "R4I"])
            panel.viewMode = 2
            compare(frame.isLeadMK2, data.mk2)
            compare(descendantNamed(frame, "gainSwitch").visible, data.mk2)
            compare(descendantNamed(frame, "boostButton").visible, !data.mk2)
            compare(descendantNamed(frame, "R4I").visible, !data.mk2)
            compare(frame.biasX, data.mk2 ? 640 : 640 - frame.knobSpacing)
            compare(frame.responseX, frame.biasX - frame.knobSpacing)
            const bias = descendantNamed(frame, "expert_Bi")
            fuzzyCompare(bias.x + bias.width / 2, frame.biasX, 0.5)
        }

        // A panel that lacks the parameters binds the inert one and draws.
        function test_ampFamilyWithoutParameters() {
            for (const tag of ["Plex", "Rectifier", "Fire"]) {
                const [frame, panel] = ampFamily(tag, "Panel", [])
                const knob = descendantNamed(frame.rowMid, "knob_" + frame.knobData[0].parameterId)
                compare(knob.param, frame.dummyParam, tag)
            }
        }

        function test_fixedFrameLogo() {
            const maker = Qt.createComponent("qrc:/Ampora/rack/RackComponentFixed.qml")
            const panel = createTemporaryObject(plainPanelMaker, scene, { viewMode: 0 })
            const frame = createTemporaryObject(maker, scene, { qComponentUI: panel })
            compare([frame.logoX, frame.logoY, frame.logoFixedHeight], [10, 13, 13])
            panel.viewMode = 1
            compare([frame.logoX, frame.logoY, frame.logoFixedHeight], [10, 15, 18])
            verify(!frame.componentPresetBrowser.visible)
        }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_ac30Document() {
            const panel = scene.panelWith(["Vol", "Br", "Tb", "Bs", "Tc", "TSp", "TDt", "Hz", "Vr", "Sg", "Rsp",
                                           "Bia", "A5M"], "AC30")
            const maker = Qt.createComponent("qrc:/Ampora/rack/components/AC30.qml")
            compare(maker.status, Component.Ready, maker.errorString())
            const frame = createTemporaryObject(maker, scene, { qComponentUI: panel })
            compare(frame.height, 216)
            const order = ["Vol", "Br", "Bs", "Tb", "TSp", "TDt", "Tc"]
            const widths = [42, 42, 28, 30, 30, 30, 42]
            compare(frame.knobData.map(k => k.parameterId), order)
            let previous = -1
            for (let i = 0; i < order.length; ++i) {
                const knob = findNamed(frame, "knob_" + order[i])
                verify(knob, order[i])
                compare(knob.width, widths[i], order[i])
                compare(knob.param, panel.parameters[order[i]], order[i])
                verify(knob.centerX > previous, "knobs left to right")
                previous = knob.centerX
            }
            compare(frame.knobCenterXs[0], frame.firstKnobCenterX)
            compare(frame.knobCenterXs[6], frame.lastKnobCenterX)
            verify(findNamed(frame, "caption_Normal").visible)
            verify(!findNamed(frame, "rowExpert").visible)
            verify(findNamed(frame, "grilleMesh").visible)

            panel.viewMode = 2
            compare(frame.height, 216)
            verify(findNamed(frame, "rowExpert").visible)
            verify(!findNamed(frame, "grilleMesh").visible)
            const power = findNamed(frame, "powerSupply")
            compare(power.param, panel.parameters["Hz"])
            compare(power.valueList.map(v => v.displayValue + "=" + v.value), ["50HZ=false", "60HZ=true"])
            compare(findNamed(frame, "G5M").param, panel.parameters["A5M"])
            compare(findNamed(frame, "G5M").text, "A5M", "the mode button shows its parameter's name")

            panel.viewMode = 0
            compare(frame.height, 39)
            verify(!findNamed(frame, "caption_Normal").visible)
        }

        function test_ac30LacksAParameter() {
            const panel = scene.panelWith(["Br"], "AC30")
            const maker = Qt.createComponent("qrc:/Ampora/rack/components/AC30.qml")
            const frame = createTemporaryObject(maker, scene, { qComponentUI: panel })
            compare(findNamed(frame, "knob_Vol").param, frame.dummyParam)
        }

        function test_presetVolumeArrowsAndSmallView() {
            const panel = scene.panelWith(["PV", "WV", "DV", "MX", "PX", "LV"], "PresetVolumeComponent")
            const maker = Qt.createComponent("qrc:/Ampora/rack/components/PresetVolumeComponent.qml")
            compare(maker.status, Component.Ready, maker.errorString())
            const frame = createTemporaryObject(maker, scene, { qComponentUI: panel })
            compare(frame.height, 90)
            const dry = findNamed(frame, "dryArrow")
            const wet = findNamed(frame, "wetArrow")
            panel.parameters["PX"].value = false
            const dryBefore = dry.text
            const wetBefore = wet.text
            panel.parameters["PX"].value = true
            compare(dry.text, wetBefore)
            compare(wet.text, dryBefore)
            panel.viewMode = 0
            verify(findNamed(frame, "rowSmall").visible)
            verify(!findNamed(frame, "rowMid").visible)
            verify(!frame.componentPresetBrowser.visible)
        }

        function test_knobLayout_data() {
            return [
                { tag: "three small and two large gaps end exactly at the last centre", first: 140, last: 565,
                  small: 42, layout: [42, "spaceS", 42, "spaceL", 28, "spaceS", 28, "spaceS", 28, "spaceL", 28],
                  centres: [140, 224, 328, 398, 468, 565] },
                { tag: "the Rectifier row", first: 140, last: 640, small: 56,
                  layout: [42, "spaceL", 28, "spaceS", 28, "spaceS", 28, "spaceL", 28, "spaceS", 42],
                  centres: [140, 264, 348, 432, 549, 640] },
                { tag: "a single knob", first: 80, last: 600, small: 50, layout: [42], centres: [80] },
                { tag: "no knobs", first: 80, last: 600, small: 50, layout: [], centres: [] }
            ]
        }

        function test_knobLayout(data) {
            const frame = createTemporaryObject(ampMaker, scene, { firstKnobCenterX: data.first,
                                                                   lastKnobCenterX: data.last,
                                                                   knobSmallDistance: data.small,
                                                                   knobLayout: data.layout })
            verify(frame)
            compare(frame.knobCenterXs, data.centres)
        }

        function test_matchedCabinetKnobs_data() {
            return [
                { tag: "VE Dor", cabinet: "VE Dor", scheme: "aC30", width: 32, numbers: false },
                { tag: "Sparkle Reverb", cabinet: "Sparkle Reverb", scheme: "fender", width: 32, numbers: false },
                { tag: "Zez Iroz+", cabinet: "Zez Iroz+", scheme: "soldanoHotRod", width: 32, numbers: true },
                { tag: "empty name", cabinet: "", scheme: "lead800MK2", width: 28, numbers: false },
                { tag: "unknown name", cabinet: "No Such Cabinet", scheme: "lead800MK2", width: 28, numbers: false }
            ]
        }

        function test_matchedCabinetKnobs(data) {
            const panel = createTemporaryObject(cabinetPanelMaker, scene, { cabinet: data.cabinet })
            const frame = createTemporaryObject(cabinetMaker, scene, { qComponentUI: panel })
            verify(frame)
            compare(frame.cabinetColorScheme, data.scheme)
            tryVerify(() => knobsOf(frame).length === 1, 1000, "one Volume knob and no Air knob on the extended cabinet")
            const knobs = knobsOf(frame)
            compare(knobs[0].objectName, "volumeKnob")
            compare(knobs[0].width, data.width)
            compare(knobs[0].centerX, 515)
            if (data.numbers)
                compare(String(knobs[0].scaleFile), "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml")
            else if (knobs[0].scaleFile !== undefined)
                verify(String(knobs[0].scaleFile) !== "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml")
            verify(childNamed(frame.rowMid, "variationSwitch").visible)
        }

        function test_steppingTwiceLeavesOneVolumeKnob() {
            const panel = createTemporaryObject(cabinetPanelMaker, scene, { cabinet: "VE Dor" })
            const frame = createTemporaryObject(cabinetMaker, scene, { qComponentUI: panel })
            panel.cabinet = "Plex"
            panel.cabinet = "Sparkle Reverb"
            tryVerify(() => knobsOf(frame).length === 1, 1000)
            const knobs = knobsOf(frame)
            compare(knobs[0].width, 32)
        }

        function test_borderFollowsTheScheme() {
            const panel = createTemporaryObject(cabinetPanelMaker, scene, { cabinet: "VE Dor" })
            const frame = createTemporaryObject(cabinetMaker, scene, { qComponentUI: panel })
            compare(frame.borderWidth, 0)
            const background = frame.backgroundItem
            verify(!childNamed(background, "border").visible)
        }
    }
}
