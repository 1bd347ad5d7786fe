#!/usr/bin/env python3
"""Writes the component logo documents of "/AmporaColorSchemes/logos/".

Every logo document is the same `RackComponentLogo` and differs only in the
key it looks its two schemes up by: the colour scheme in
ComponentColorSchemes[componentTheme] and the logo scheme in
LogoColorSchemes[logoTheme]. The key is the document's name without
"Logo.qml", first letter in lower case ("AC30Logo.qml" binds `aC30`), except
for the documents in EXCEPTIONS. A theme or key that gives no object leaves
the scheme null (the logo then draws nothing, and the panel keeps its own
colours).

Usage: make_logo_documents.py [--root <folder>]  (default: this checkout).
The output is the same on every run; the documents are committed.
"""

import argparse
import os

# The component name before "Logo.qml", in the browser's order.
DOCUMENTS = [
    "AC30", "AmpFollower", "AutoFilter", "VaroRoruded", "Bassman", "DiraZodeza2", "BeatSlicerB", "BigFuzzPsi",
    "CabinetHead", "Cat", "Roroziri", "Dovuded", "ZedaziDrive", "ColdPlexi", "Combinator", "CompPedal",
    "ControlRoom", "ControlRoomCustom8", "ConvReverb", "CrossOverA", "CrossOverB", "CrossOverMix", "Crumbix",
    "CryBaby", "DecklaneDelay", "DecklaneFrostverb", "DecklaneReverb", "DelayMan", "Demon", "Distortion", "DK3Delay",
    "DK3Reverb", "VedudeDedazu", "DualDelay", "EcholaneAQ", "EcholaneShimmer", "ElectricLady", "Ensemble",
    "EQ_Graphic", "EQ_Param", "EQ_Shelf", "FBCompLite", "FDN28Reverb", "Fender", "FilterBank", "RaduZerave",
    "FlangerTC", "FormantFilter", "FuzzAce", "Gater", "GlobalFx", "GrainDelay", "Grindel", "Grittle", "HotPlexi",
    "FrostVerb", "IRLoader", "JazzAmp", "KiloWatt", "Layeron", "Lead800", "Lead800MK2", "LFO", "Liftra", "Limiter",
    "LoFiHand", "LoopStation", "Macros", "RurudozAzaruzuRur", "MetalVerb", "Metronom", "ZeRavu", "MirrovanStomp",
    "ModProcessor", "MulhollandDrive", "MultiStepEnvelope", "NoiseGate", "NoiseReduction", "Oktaver", "OrangePhaser",
    "OriginalCabinet", "PeakFilter", "Peavey5150", "PhaserBT", "PicoSynth", "Plexi", "PresetVolumeComponent",
    "Pressurion", "PressurionGT", "VuzFilter", "PsycheDelayic", "Rectifier", "RectifierZarozuzad", "DirArud",
    "Resochord", "ReverseGrains", "RingModHand", "RingModulator", "Roomora", "Rotator", "SansAmp",
    "SidechainInputComponent", "Scorcher", "DivaraviZorazo", "ZuroruZeduza", "Rodedor1176", "RodedorDBX160VU",
    "RodedorLA2A", "RodedorLex224", "RodedorLex480", "RodedorMelloraEQ", "RodedorPultEQ", "RodedorVariMuComp",
    "SoldanoHotRod", "SpaceTape", "SplitA", "SplitB", "SplitMix", "SplitMSA", "SplitMSB", "SplitMSMix",
    "SpringReverb", "SSLEDynamics", "SSLGBusComp", "SSLGEQ", "StepSequencer", "StepSequencer2", "StereoTouch",
    "Stompdeck2", "Stompdeck3", "StudioReverb", "DovovAdud100", "SVT", "Sweepola", "Swirlon", "TalkWah", "TapeDeck1",
    "TapeDeck2", "TonarxDelay", "ToneEQ", "Tortilla", "TrackMixer", "TranDes", "Transpose", "TrebleBooster",
    "Tremolo", "TubeCompressor", "TunerComp", "TurntableFX", "TweedLux", "Ultraschall", "VerudevEruvire",
    "VolumePedal", "VoxWahWah", "Wah", "Whammy", "Wobblix"
]

# Documents whose keys do not follow from their names: (colour key, logo key).
EXCEPTIONS = {
    "IRLoader": ("irLoader", "irLoader"),
    "TapeDeck1": ("tapeDeck", "tapeDeck1"),
    "TapeDeck2": ("tapeDeck", "tapeDeck2"),
    # The panels of these components are named after the components, their
    # schemes after the amplifier models.
    "Roroziri": ("chainsaw", "chainsaw"),
    "Dovuded": ("chicago", "chicago"),
}

TEMPLATE = """import QtQuick 2.12
import "qrc:/AmporaColorSchemes"

RackComponentLogo {
    componentColorScheme: ComponentColorSchemes[componentTheme] ? ComponentColorSchemes[componentTheme].%s || null : null
    logoColorScheme: LogoColorSchemes[logoTheme] ? LogoColorSchemes[logoTheme].%s || null : null
}
"""


def keys(name):
    if name in EXCEPTIONS:
        return EXCEPTIONS[name]
    key = name[0].lower() + name[1:]
    return key, key


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    args = parser.parse_args()
    folder = os.path.join(args.root, "ui", "qml", "AmporaColorSchemes", "logos")
    os.makedirs(folder, exist_ok=True)
    for name in DOCUMENTS:
        with open(os.path.join(folder, name + "Logo.qml"), "w", newline="\n") as f:
            f.write(TEMPLATE % keys(name))


if __name__ == "__main__":
    main()
