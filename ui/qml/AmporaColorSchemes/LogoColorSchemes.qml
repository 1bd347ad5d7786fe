pragma Singleton

import QtQuick 2.12

// Which meshes make up each component's logo, in which colours, by theme and
// key: LogoColorSchemes[theme][key]. A logo scheme has the logo's aspect
// ratio `scale`, the `backgroundColor` of a browser tile showing it, its
// parts `logoData` (drawn in order, later parts on top) and, where set, a
// fixed height `logoFixedHeight`. A logo whose first part has no source is
// shown as text (the display name) in that part's colour.
//
// Themes: `defaultTheme` (the rack), `matchedCabinetTheme` (a matched
// cabinet in the look of its amplifier family; `rurudozAzaruzuRurTheme` is
// the same object) and `componentBrowserTheme` (the browser's tiles; the
// fixed components have none). Keys a theme shares with `defaultTheme` name
// the same objects.
QtObject {
    id: root

    readonly property QtObject defaultTheme: QtObject {
        id: defaultTheme

        readonly property QtObject aC30: QtObject {
            readonly property real scale: 4.73573
            readonly property color backgroundColor: "#752639"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ACboxA_4-73573.obj"
                    color: "black"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ACboxB_4-73573.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject ampFollower: QtObject {
            readonly property real scale: 1.04109
            readonly property color backgroundColor: "#1d2631"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierInputLevel_1-04109.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject autoFilter: QtObject {
            readonly property real scale: 1.76907
            readonly property color backgroundColor: "#ffbd3b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_AutoFilter_1-76907.obj"
                    color: "#383838"
                }
            ]
        }
        readonly property QtObject varoRoruded: QtObject {
            readonly property real scale: 5.88506
            readonly property color backgroundColor: "#8c8b86"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VaroRoruded_5-88506.obj"
                    color: "#ffffff"
                }
            ]
        }
        readonly property QtObject bassman: QtObject {
            readonly property real scale: 3.99457
            readonly property color backgroundColor: "#caa962"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Ravirire_3-99457.obj"
                    color: "#0d0d0d"
                }
            ]
        }
        readonly property QtObject diraZodeza2: QtObject {
            readonly property real scale: 5.75696
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_beat-masher_5-75696.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject beatSlicerB: QtObject {
            readonly property real scale: 5.0585
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_beat-slicer_5-0585.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject bigFuzzPsi: QtObject {
            readonly property real scale: 1.61951
            readonly property color backgroundColor: "#c9c6c0"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_BigFuzzPsi_1-61951.obj"
                    color: "#1c1c1c"
                }
            ]
        }
        readonly property QtObject cabinetHead: QtObject {
            readonly property real scale: 13.0413
            readonly property color backgroundColor: "#2b2b2b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_cabMic_13-0413.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject cat: QtObject {
            readonly property real scale: 2.02641
            readonly property color backgroundColor: "#3c3f42"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Cat_2-02641.obj"
                    color: "#f0f0f0"
                }
            ]
        }
        readonly property QtObject chainsaw: QtObject {
            readonly property real scale: 4.961
            readonly property color backgroundColor: "#262626"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Chainsaw_A_4-961.obj"
                    color: "#e04a1f"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Chainsaw_B_4-961.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject chicago: QtObject {
            readonly property real scale: 3.14266
            readonly property color backgroundColor: "#3a4e61"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoA_3-14266.obj"
                    color: "#111111"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoB_3-14266.obj"
                    color: "#e9e3d0"
                }
            ]
        }
        readonly property QtObject zedaziDrive: QtObject {
            readonly property real scale: 3.07908
            readonly property color backgroundColor: "#e6e6e6"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZedaziA_3-07908.obj"
                    color: "#2b2b2b"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZedaziB_3-07908.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject coldPlexi: QtObject {
            readonly property real scale: 3.01284
            readonly property color backgroundColor: "#6588ab"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_CoolPlex_A_3-01284.obj"
                    color: "black"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_CoolPlex_B_3-01284.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject combinator: QtObject {
            readonly property real scale: 5.30894
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Combinator_5-30894.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject compPedal: QtObject {
            readonly property real scale: 2.28585
            readonly property color backgroundColor: "#2f6f9f"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_CompPedal_2-28585.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject controlRoom: QtObject {
            readonly property real scale: 10.0682
            readonly property color backgroundColor: "#26282b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ControlRoom_10-0682.obj"
                    color: "#d9d9d9"
                }
            ]
        }
        readonly property QtObject controlRoomCustom8: QtObject {
            readonly property real scale: 12.939
            readonly property color backgroundColor: "#26282b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ControlRoomCustom8_12-939.obj"
                    color: "#d9d9d9"
                }
            ]
        }
        readonly property QtObject convReverb: QtObject {
            readonly property real scale: 8.43103
            readonly property color backgroundColor: "#e3e3e3"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Mirrovan_8-43103.obj"
                    color: "#2b2b2b"
                }
            ]
        }
        readonly property QtObject crossOverA: QtObject {
            readonly property real scale: 1.65742
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitLow_1-65742.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject crossOverB: QtObject {
            readonly property real scale: 1.76085
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitHigh_1-76085.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject crossOverMix: QtObject {
            readonly property real scale: 4.45364
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Crossover_4-45364.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject crumbix: QtObject {
            readonly property real scale: 3.14545
            readonly property color backgroundColor: "#e8e2d0"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Crumbix_3-14545.obj"
                    color: "#2a2a2a"
                }
            ]
        }
        readonly property QtObject cryBaby: QtObject {
            readonly property real scale: 2.74546
            readonly property color backgroundColor: "#121c45"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_CryWah_2-74546.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject decklaneDelay: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject decklaneFrostverb: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject decklaneReverb: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject delayMan: QtObject {
            readonly property real scale: 1.99683
            readonly property color backgroundColor: "#c7ccd1"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_delayMan_1-99683.obj"
                    color: "#1e1e1e"
                }
            ]
        }
        readonly property QtObject demon: QtObject {
            readonly property real scale: 6.12298
            readonly property color backgroundColor: "#1b1b1b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Demon_6-12298.obj"
                    color: "#d42a2a"
                }
            ]
        }
        readonly property QtObject distortion: QtObject {
            readonly property real scale: 4.27638
            readonly property color backgroundColor: "#f0c419"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Distortion_4-27638.obj"
                    color: "#1e1e1e"
                }
            ]
        }
        readonly property QtObject dK3Delay: QtObject {
            readonly property real scale: 2.59177
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_delay_2-59177.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject dK3Reverb: QtObject {
            readonly property real scale: 3.27676
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_reverb_3-27676.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject vedudeDedazu: QtObject {
            readonly property real scale: 11.5154
            readonly property color backgroundColor: "#e7decc"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Doppel_11-5154.obj"
                    color: "#000000"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Doppel_leftCircle_11-5154.obj"
                    color: "#223c2e"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Doppel_rightCircle_11-5154.obj"
                    color: "#d68031"
                }
            ]
        }
        readonly property QtObject dualDelay: QtObject {
            readonly property real scale: 4.77851
            readonly property color backgroundColor: "#2c4a6b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DualDelay_4-77851.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject echolaneAQ: QtObject {
            readonly property real scale: 3.84662
            readonly property color backgroundColor: "#d9d4c7"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Echolane_3-84662.obj"
                    color: "#2b2b2b"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_EcholaneAQ_3-84662.obj"
                    color: "#3d6fa8"
                }
            ]
        }
        readonly property QtObject echolaneShimmer: QtObject {
            readonly property real scale: 3.84662
            readonly property color backgroundColor: "#d9d4c7"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Echolane_3-84662.obj"
                    color: "#2b2b2b"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_EcholaneShimmer_3-84662.obj"
                    color: "#b0527c"
                }
            ]
        }
        readonly property QtObject electricLady: QtObject {
            readonly property real scale: 2.53468
            readonly property color backgroundColor: "#c2c2c2"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ElectricLady_A_2-53468.obj"
                    color: "#1e1e1e"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ElectricLady_B_2-53468.obj"
                    color: "#9a1a1a"
                }
            ]
        }
        readonly property QtObject ensemble: QtObject {
            readonly property real scale: 4.28639
            readonly property color backgroundColor: "#5b2a6e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Ensemble_4-28639.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject eQ_Graphic: QtObject {
            readonly property real scale: 2.84235
            readonly property color backgroundColor: "#2a2c2e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_EQ_G_2-84235.obj"
                    color: "#dcdcdc"
                }
            ]
        }
        readonly property QtObject eQ_Param: QtObject {
            readonly property real scale: 2.84235
            readonly property color backgroundColor: "#2a2c2e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_EQ_P_2-84235.obj"
                    color: "#dcdcdc"
                }
            ]
        }
        readonly property QtObject eQ_Shelf: QtObject {
            readonly property real scale: 2.84235
            readonly property color backgroundColor: "#2a2c2e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_EQ_S_2-84235.obj"
                    color: "#dcdcdc"
                }
            ]
        }
        readonly property QtObject fBCompLite: QtObject {
            readonly property real scale: 4.11732
            readonly property color backgroundColor: "#34383d"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_fastComp_4-11732.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject fDN28Reverb: QtObject {
            readonly property real scale: 3.81155
            readonly property color backgroundColor: "#1f3040"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FDN28Reverb_3-81155.obj"
                    color: "#d7e6f2"
                }
            ]
        }
        readonly property QtObject fender: QtObject {
            readonly property real scale: 6.85853
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Twang_6-85853.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject filterBank: QtObject {
            readonly property real scale: 5.85202
            readonly property color backgroundColor: "#d8dadc"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FilterBank_5-85202.obj"
                    color: "#262626"
                }
            ]
        }
        readonly property QtObject raduZerave: QtObject {
            readonly property real scale: 12.0276
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RaduZerave_12-0276.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject flangerTC: QtObject {
            readonly property real scale: 2.83632
            readonly property color backgroundColor: "#1a4d7a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChorusFlanger_A_2-83632.obj"
                    color: "#f2f2f2"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChorusFlanger_B_2-83632.obj"
                    color: "#9fd0ff"
                }
            ]
        }
        readonly property QtObject formantFilter: QtObject {
            readonly property real scale: 6.86619
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_formant-filter_6-86619.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject fuzzAce: QtObject {
            readonly property real scale: 3.04414
            readonly property color backgroundColor: "#b7b9bb"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FuzzAce_3-04414.obj"
                    color: "#1e1e1e"
                }
            ]
        }
        readonly property QtObject gater: QtObject {
            readonly property real scale: 2.57286
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_gater_2-57286.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject globalFx: QtObject {
            readonly property real scale: 5.75883
            readonly property color backgroundColor: "#2a2a2a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_GlobalFX_5-75883.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject grainDelay: QtObject {
            readonly property real scale: 1.0914
            readonly property color backgroundColor: "#233a3a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_GrainDelay_1-0914.obj"
                    color: "#dff2ee"
                }
            ]
        }
        readonly property QtObject grindel: QtObject {
            readonly property real scale: 6.93742
            readonly property color backgroundColor: "#5a5f64"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Grindel_6-93742.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject grittle: QtObject {
            readonly property real scale: 1.92186
            readonly property color backgroundColor: "#222222"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Grittle_1-92186.obj"
                    color: "#ffd400"
                }
            ]
        }
        readonly property QtObject hotPlexi: QtObject {
            readonly property real scale: 3.01284
            readonly property color backgroundColor: "#ab3f27"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_HotPlex_A_3-01284.obj"
                    color: "black"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_HotPlex_B_3-01284.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject frostVerb: QtObject {
            readonly property real scale: 3.17433
            readonly property color backgroundColor: "#dfeef7"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FrostVerb_3-17433.obj"
                    color: "#1e2a33"
                }
            ]
        }
        readonly property QtObject irLoader: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#26282b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#a6a7a9"
                }
            ]
        }
        readonly property QtObject jazzAmp: QtObject {
            readonly property real scale: 4.681
            readonly property color backgroundColor: "#526061"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Jazz_4-681.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject kiloWatt: QtObject {
            readonly property real scale: 11.6502
            readonly property color backgroundColor: "#f2f2f2"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_KiloWatt_11.6502.obj"
                    color: "#0a0a0a"
                }
            ]
        }
        readonly property QtObject layeron: QtObject {
            readonly property real scale: 6.97429
            readonly property color backgroundColor: "#23232b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Layeron_6-97429.obj"
                    color: "#e3e3f2"
                }
            ]
        }
        readonly property QtObject lead800: QtObject {
            readonly property real scale: 6.52487
            readonly property color backgroundColor: "#1b1b1b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_lead800_6-52487.obj"
                    color: "#e7c47a"
                }
            ]
        }
        readonly property QtObject lead800MK2: QtObject {
            readonly property real scale: 3.26845
            readonly property color backgroundColor: "#1b1b1b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Jump_3-26845.obj"
                    color: "#e7c47a"
                }
            ]
        }
        readonly property QtObject lFO: QtObject {
            readonly property real scale: 1.29579
            readonly property color backgroundColor: "#1d2631"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierLFO_1-29579.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject liftra: QtObject {
            readonly property real scale: 1.97977
            readonly property color backgroundColor: "#1f6e5a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Liftra_1-97977.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject limiter: QtObject {
            readonly property real scale: 3.13682
            readonly property color backgroundColor: "#303236"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Limiter_3-13682.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject loFiHand: QtObject {
            readonly property real scale: 5.02443
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_digital-lofi_5-02443.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject loopStation: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#222222"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "white"
                }
            ]
        }
        readonly property QtObject macros: QtObject {
            readonly property real scale: 4.40712
            readonly property color backgroundColor: "#24272b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Macros_4-40712.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject rurudozAzaruzuRur: QtObject {
            readonly property real scale: 15.1323
            readonly property color backgroundColor: "#2b2b2b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RurudozAzaruzuRur_15-1323.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject metalVerb: QtObject {
            readonly property real scale: 2.00265
            readonly property color backgroundColor: "#3b3f45"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VintageVerb_2-00265.obj"
                    color: "#e6e9ec"
                }
            ]
        }
        readonly property QtObject metronom: QtObject {
            readonly property real scale: 6.45006
            readonly property color backgroundColor: "#262626"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Metronom_6-45006.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject zeRavu: QtObject {
            readonly property real scale: 5.06622
            readonly property color backgroundColor: "#7a1010"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Zeravu_5-06622.obj"
                    color: "#f2e6d0"
                }
            ]
        }
        readonly property QtObject mirrovanStomp: QtObject {
            readonly property real scale: 3.61612
            readonly property color backgroundColor: "#e3e3e3"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_MirrovanStomp_3-61612.obj"
                    color: "#2b2b2b"
                }
            ]
        }
        readonly property QtObject modProcessor: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#26282b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d9d9d9"
                }
            ]
        }
        readonly property QtObject mulhollandDrive: QtObject {
            readonly property real scale: 8.47539
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_mulholland-drive_8-47539.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject multiStepEnvelope: QtObject {
            readonly property real scale: 3.80705
            readonly property color backgroundColor: "#1d2631"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierEnvelope_3-80705.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject noiseGate: QtObject {
            readonly property real scale: 4.28017
            readonly property color backgroundColor: "#2f3337"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_NoiseGate_4-28017.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject noiseReduction: QtObject {
            readonly property real scale: 1.88445
            readonly property color backgroundColor: "#2f3337"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_NoiseReduction_1-88445.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject oktaver: QtObject {
            readonly property real scale: 6.48843
            readonly property color backgroundColor: "#6a3fa0"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Oktaver_6-48843.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject orangePhaser: QtObject {
            readonly property real scale: 5.90959
            readonly property color backgroundColor: "#ef7d1a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Phaser9_5-90959.obj"
                    color: "#1e1e1e"
                }
            ]
        }
        readonly property QtObject originalCabinet: QtObject {
            readonly property real scale: 14.383
            readonly property color backgroundColor: "#2b2b2b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_OriginalCabinet_14-383.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject peakFilter: QtObject {
            readonly property real scale: 5.065
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_peak-filter_5-065.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject peavey5150: QtObject {
            readonly property real scale: 3.77703
            readonly property color backgroundColor: "#dfe2e5"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_rex51_3-77703.obj"
                    color: "#303030"
                }
            ]
        }
        readonly property QtObject phaserBT: QtObject {
            readonly property real scale: 2.07111
            readonly property color backgroundColor: "#c2c2c2"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_StonedPhaser_2-07111.obj"
                    color: "#1e1e1e"
                }
            ]
        }
        readonly property QtObject picoSynth: QtObject {
            readonly property real scale: 3.38732
            readonly property color backgroundColor: "#20242c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_HarmonicSynthesiser-A_3-38732.obj"
                    color: "#e2e8f2"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_HarmonicSynthesiser-B_3-38732.obj"
                    color: "#7e79ff"
                }
            ]
        }
        readonly property QtObject plexi: QtObject {
            readonly property real scale: 1.54187
            readonly property color backgroundColor: "#1a1a1a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Plex_A_1-54187.obj"
                    color: "#e2bc73"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Plex_B_1-54187.obj"
                    color: "#1a1a1a"
                }
            ]
        }
        readonly property QtObject presetVolumeComponent: QtObject {
            readonly property real scale: 7.85196
            readonly property color backgroundColor: "#2a2a2a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_PresetVolume_7-85196.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject pressurion: QtObject {
            readonly property real scale: 2.9532
            readonly property color backgroundColor: "#1c1f24"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_pressurion-A_2-9532.obj"
                    color: "#e8e8e8"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_pressurion-B_2-9532.obj"
                    color: "#ff406c"
                }
            ]
        }
        readonly property QtObject pressurionGT: QtObject {
            readonly property real scale: 4.55291
            readonly property color backgroundColor: "#1c1f24"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_pressurionGT-A_4-55291.obj"
                    color: "#e8e8e8"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_pressurionGT-B_4-55291.obj"
                    color: "#ff406c"
                }
            ]
        }
        readonly property QtObject vuzFilter: QtObject {
            readonly property real scale: 2.39499
            readonly property color backgroundColor: "#202020"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VuzFilter_2-39499.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject psycheDelayic: QtObject {
            readonly property real scale: 1.93629
            readonly property color backgroundColor: "#5d2a80"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_PsycheDelayic_A_1-93629.obj"
                    color: "#fcefd5"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_PsycheDelayic_B_1-93629.obj"
                    color: "#f2a33a"
                }
            ]
        }
        readonly property QtObject rectifier: QtObject {
            readonly property real scale: 3.42182
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Devavivaz_3-42182.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject rectifierZarozuzad: QtObject {
            readonly property real scale: 10.598
            readonly property color backgroundColor: "#dbdbdb"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RectifierRovizaro_A_10-598.obj"
                    color: "#231f20"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RectifierRovizaro_B_10-598.obj"
                    color: "#231f20"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RectifierRovizaro_C_10-598.obj"
                    color: "#ec1c24"
                }
            ]
        }
        readonly property QtObject dirArud: QtObject {
            readonly property real scale: 5.264
            readonly property color backgroundColor: "#3b0f0f"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DirArud_A_5-264.obj"
                    color: "#f2e0c8"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DirArud_B_5-264.obj"
                    color: "#e04a1f"
                }
            ]
        }
        readonly property QtObject resochord: QtObject {
            readonly property real scale: 3.38251
            readonly property color backgroundColor: "#274b45"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ResochordA_3-38251.obj"
                    color: "#e9f2ee"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ResochordB_3-38251.obj"
                    color: "#7dd0b0"
                }
            ]
        }
        readonly property QtObject reverseGrains: QtObject {
            readonly property real scale: 6.47539
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_reverse-grain_6-47539.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject ringModHand: QtObject {
            readonly property real scale: 3.94126
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_ringmod_3-94126.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject ringModulator: QtObject {
            readonly property real scale: 2.96568
            readonly property color backgroundColor: "#3f4a2a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RingModulator_2-96568.obj"
                    color: "#eef2e0"
                }
            ]
        }
        readonly property QtObject roomora: QtObject {
            readonly property real scale: 3.90651
            readonly property color backgroundColor: "#eef0f2"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Roomora_3-90651.obj"
                    color: "#262626"
                }
            ]
        }
        readonly property QtObject rotator: QtObject {
            readonly property real scale: 5.03686
            readonly property color backgroundColor: "#442a1a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Rotator_5-03686.obj"
                    color: "#f2e6d0"
                }
            ]
        }
        readonly property QtObject sansAmp: QtObject {
            readonly property real scale: 6.0695
            readonly property color backgroundColor: "#1b1b1b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SansAmp_6-0695.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject sidechainInputComponent: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#26282b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d9d9d9"
                }
            ]
        }
        readonly property QtObject scorcher: QtObject {
            readonly property real scale: 6.80815
            readonly property color backgroundColor: "#161616"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Scorcher_6-80815.obj"
                    color: "#ff6a00"
                }
            ]
        }
        readonly property QtObject divaraviZorazo: QtObject {
            readonly property real scale: 3.788
            readonly property color backgroundColor: "#1f2a1c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DivaraviZorazo_A_3-788.obj"
                    color: "#e3f0d8"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DivaraviZorazo_B_3-788.obj"
                    color: "#9fcf6a"
                }
            ]
        }
        readonly property QtObject zuroruZeduza: QtObject {
            readonly property real scale: 2.69638
            readonly property color backgroundColor: "#1b1b1b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZuroruZeduza_2-69638.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject rodedor1176: QtObject {
            readonly property real scale: 3.43243
            readonly property color backgroundColor: "#1f1f1f"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZK76_3-43243.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject rodedorDBX160VU: QtObject {
            readonly property real scale: 4.1953
            readonly property color backgroundColor: "#cfcfcf"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZK60_4-1953.obj"
                    color: "#1a1a1a"
                }
            ]
        }
        readonly property QtObject rodedorLA2A: QtObject {
            readonly property real scale: 3.83299
            readonly property color backgroundColor: "#b9bcc0"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZK2A_3-83299.obj"
                    color: "#1c1c1c"
                }
            ]
        }
        readonly property QtObject rodedorLex224: QtObject {
            readonly property real scale: 3.42662
            readonly property color backgroundColor: "#2c2c2c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_QV24_3-42662.obj"
                    color: "#dbdbdb"
                }
            ]
        }
        readonly property QtObject rodedorLex480: QtObject {
            readonly property real scale: 3.42662
            readonly property color backgroundColor: "#2c2c2c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_QV48_3-42662.obj"
                    color: "#dbdbdb"
                }
            ]
        }
        readonly property QtObject rodedorMelloraEQ: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#3a4a5a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#e6eef5"
                }
            ]
        }
        readonly property QtObject rodedorPultEQ: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#4a6072"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject rodedorVariMuComp: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#2e3a2e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#e6f0e6"
                }
            ]
        }
        readonly property QtObject soldanoHotRod: QtObject {
            readonly property real scale: 9.22912
            readonly property color backgroundColor: "#e1e6e6"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SoldanoHotRod_9.22912.obj"
                    color: "#030303"
                }
            ]
        }
        readonly property QtObject spaceTape: QtObject {
            readonly property real scale: 2.03712
            readonly property color backgroundColor: "#6e7b63"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TapeEcho_2-03712.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject splitA: QtObject {
            readonly property real scale: 0.448573
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitA_0-448573.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject splitB: QtObject {
            readonly property real scale: 0.41428
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitB_0-41428.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject splitMix: QtObject {
            readonly property real scale: 3.98716
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitMix_3-98716.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject splitMSA: QtObject {
            readonly property real scale: 1.39596
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitMid_1-39596.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject splitMSB: QtObject {
            readonly property real scale: 2.15302
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitSides_2-15302.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject splitMSMix: QtObject {
            readonly property real scale: 3.88275
            readonly property color backgroundColor: "#2d2f33"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Split-MS_3-88275.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject springReverb: QtObject {
            readonly property real scale: 1.36027
            readonly property color backgroundColor: "#3e5c4a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SpringReverb_1-36027.obj"
                    color: "#eef5ef"
                }
            ]
        }
        readonly property QtObject sSLEDynamics: QtObject {
            readonly property real scale: 11.3991
            readonly property color backgroundColor: "#3a3d42"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FirmlineD_11-3991.obj"
                    color: "#f0f0f0"
                }
            ]
        }
        readonly property QtObject sSLGBusComp: QtObject {
            readonly property real scale: 11.0164
            readonly property color backgroundColor: "#3a3d42"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FirmlineBC_11-0164.obj"
                    color: "#f0f0f0"
                }
            ]
        }
        readonly property QtObject sSLGEQ: QtObject {
            readonly property real scale: 6.13234
            readonly property color backgroundColor: "#3a3d42"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_FirmlineEq_6-13234.obj"
                    color: "#f0f0f0"
                }
            ]
        }
        readonly property QtObject stepSequencer: QtObject {
            readonly property real scale: 1.89557
            readonly property color backgroundColor: "#1d2631"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierStepSeq_1-89557.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject stepSequencer2: QtObject {
            readonly property real scale: 1.90114
            readonly property color backgroundColor: "#1d2631"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierAnalogSeq_1-90114.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject stereoTouch: QtObject {
            readonly property real scale: 1.26993
            readonly property color backgroundColor: "#2b3f56"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_StereoTouch_1-26993.obj"
                    color: "#eaf2fb"
                }
            ]
        }
        readonly property QtObject stompdeck2: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#232323"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#dcdcdc"
                }
            ]
        }
        readonly property QtObject stompdeck3: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#232323"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#dcdcdc"
                }
            ]
        }
        readonly property QtObject studioReverb: QtObject {
            readonly property real scale: 1.36032
            readonly property color backgroundColor: "#2a2f3a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_StudioReverb_1-36032.obj"
                    color: "#e6ebf5"
                }
            ]
        }
        readonly property QtObject dovovAdud100: QtObject {
            readonly property real scale: 14.9948
            readonly property color backgroundColor: "#dfe2e5"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DovovAdud100_14-9948.obj"
                    color: "#0d0d0d"
                }
            ]
        }
        readonly property QtObject sVT: QtObject {
            readonly property real scale: 2.72101
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_BassVuz_2-72101.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject sweepola: QtObject {
            readonly property real scale: 4.16449
            readonly property color backgroundColor: "#2e4a6e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Sweepola_4-16449.obj"
                    color: "#e8eef6"
                }
            ]
        }
        readonly property QtObject swirlon: QtObject {
            readonly property real scale: 3.94384
            readonly property color backgroundColor: "#3d2b56"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Swirlon_3-94384.obj"
                    color: "#f0e8fa"
                }
            ]
        }
        readonly property QtObject talkWah: QtObject {
            readonly property real scale: 3.45603
            readonly property color backgroundColor: "#1f1f1f"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TalkWah_3-45603.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject tapeDeck1: QtObject {
            readonly property real scale: 7.28315
            readonly property color backgroundColor: "#262626"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TapeDeck1_7-28315.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject tapeDeck2: QtObject {
            readonly property real scale: 7.758
            readonly property color backgroundColor: "#262626"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TapeDeck2_7-758.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject tonarxDelay: QtObject {
            readonly property real scale: 4.09224
            readonly property color backgroundColor: "#44505c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TonarxDelay_4-09224.obj"
                    color: "#eef2f6"
                }
            ]
        }
        readonly property QtObject toneEQ: QtObject {
            readonly property real scale: 5.11803
            readonly property color backgroundColor: "#d8dadc"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ToneEQ_5-11803.obj"
                    color: "#262626"
                }
            ]
        }
        readonly property QtObject tortilla: QtObject {
            readonly property real scale: 6.04104
            readonly property color backgroundColor: "#222222"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Varozazizide_6-04104.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject trackMixer: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#26282b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d9d9d9"
                }
            ]
        }
        readonly property QtObject tranDes: QtObject {
            readonly property real scale: 2.78867
            readonly property color backgroundColor: "#2a2a2a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Punchwell_2-78867.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject transpose: QtObject {
            readonly property real scale: 8.96643
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DK12_transpose-stretch_8-96643.obj"
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject trebleBooster: QtObject {
            readonly property real scale: 2.02236
            readonly property color backgroundColor: "#b8862b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TrebleBooster_2-02236.obj"
                    color: "#1e1e1e"
                }
            ]
        }
        readonly property QtObject tremolo: QtObject {
            readonly property real scale: 5.63926
            readonly property color backgroundColor: "#263238"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tremolo_5-63926.obj"
                    color: "#eceff1"
                }
            ]
        }
        readonly property QtObject tubeCompressor: QtObject {
            readonly property real scale: 2.29897
            readonly property color backgroundColor: "#3b3430"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TubeCompressor_2-29897.obj"
                    color: "#f0e6dc"
                }
            ]
        }
        readonly property QtObject tunerComp: QtObject {
            readonly property real scale: 4.27678
            readonly property color backgroundColor: "#1a1a1a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TunerComp_4-27678.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject turntableFX: QtObject {
            readonly property real scale: 1
            readonly property color backgroundColor: "#1e1e1e"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: ""
                    color: "#d8d8d8"
                }
            ]
        }
        readonly property QtObject tweedLux: QtObject {
            readonly property real scale: 6.12298
            readonly property color backgroundColor: "#caa962"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TweedDelight_6-12298.obj"
                    color: "#0d0d0d"
                }
            ]
        }
        readonly property QtObject ultraschall: QtObject {
            readonly property real scale: 6.93329
            readonly property color backgroundColor: "#1a1a17"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VorovOraro_6-93329.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject verudevEruvire: QtObject {
            readonly property real scale: 2.83
            readonly property color backgroundColor: "#e3d3b8"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VerudevEruvire_A_2-830.obj"
                    color: "#2b2118"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VerudevEruvire_B_2-830.obj"
                    color: "#8c5a2b"
                }
            ]
        }
        readonly property QtObject volumePedal: QtObject {
            readonly property real scale: 3.057
            readonly property color backgroundColor: "#222222"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VolumePedal_3-057.obj"
                    color: "#dadada"
                }
            ]
        }
        readonly property QtObject voxWahWah: QtObject {
            readonly property real scale: 3
            readonly property color backgroundColor: "#1a1a1a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RealWah_A_3-47708.obj"
                    color: "#e6e6e6"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RealWah_B_3-47708.obj"
                    color: "#e9a602"
                }
            ]
        }
        readonly property QtObject wah: QtObject {
            readonly property real scale: 4.53021
            readonly property color backgroundColor: "#1f1f1f"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_WahWah_4-53021.obj"
                    color: "#e6e6e6"
                }
            ]
        }
        readonly property QtObject whammy: QtObject {
            readonly property real scale: 2.04429
            readonly property color backgroundColor: "#b3141b"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_PitchPedal-A_2-04429.obj"
                    color: "#f2f2f2"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_PitchPedal-B_2-04429.obj"
                    color: "#1b1b1b"
                }
            ]
        }
        readonly property QtObject wobblix: QtObject {
            readonly property real scale: 2.603
            readonly property color backgroundColor: "#153a4a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Wobblix_2-603.obj"
                    color: "#e6f7fb"
                }
            ]
        }
    }

    readonly property QtObject matchedCabinetTheme: QtObject {
        id: matchedCabinetTheme

        readonly property QtObject aC30: QtObject {
            readonly property real scale: 4.73573
            readonly property color backgroundColor: "#9D253D"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ACboxA_4-73573.obj"
                    color: "black"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ACboxB_4-73573.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject bassman: QtObject {
            readonly property real scale: 3.99457
            readonly property color backgroundColor: "#caa962"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Ravirire_3-99457.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject chicago: QtObject {
            readonly property real scale: 3.14266
            readonly property color backgroundColor: "#3a4e61"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoA_3-14266.obj"
                    color: "#111111"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoB_3-14266.obj"
                    color: "#e9e3d0"
                }
            ]
        }
        readonly property QtObject zedaziDrive: QtObject {
            readonly property real scale: 3.07908
            readonly property color backgroundColor: "#E6E6E6"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZedaziA_3-07908.obj"
                    color: "white"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZedaziB_3-07908.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject coldPlexi: defaultTheme.coldPlexi
        readonly property QtObject fender: QtObject {
            readonly property real scale: 6.85853
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Twang_6-85853.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject raduZerave: defaultTheme.raduZerave
        readonly property QtObject hotPlexi: defaultTheme.hotPlexi
        readonly property QtObject jazzAmp: QtObject {
            readonly property real scale: 4.681
            readonly property color backgroundColor: "#5e7b8c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Jazz_4-681.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject kiloWatt: QtObject {
            readonly property real scale: 11.6502
            readonly property color backgroundColor: "#f2f2f2"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_KiloWatt_11.6502.obj"
                    color: "#0a0a0a"
                }
            ]
        }
        readonly property QtObject lead800: QtObject {
            readonly property real scale: 6.52487
            readonly property color backgroundColor: "#E7C47A"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_lead800_6-52487.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject lead800MK2: QtObject {
            readonly property real scale: 3.26845
            readonly property color backgroundColor: "#E7C47A"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Jump_3-26845.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject peavey5150: QtObject {
            readonly property real scale: 3.77703
            readonly property color backgroundColor: "#dfe2e5"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_rex51_3-77703.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject plexi: defaultTheme.plexi
        readonly property QtObject varoRoruded: defaultTheme.varoRoruded
        readonly property QtObject rectifier: QtObject {
            readonly property real scale: 3.42182
            readonly property color backgroundColor: "#222222"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Devavivaz_3-42182.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject rectifierZarozuzad: QtObject {
            readonly property real scale: 10.598
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RectifierRovizaro_A_10-598.obj"
                    color: "#eeeeee"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RectifierRovizaro_B_10-598.obj"
                    color: "#231f20"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RectifierRovizaro_C_10-598.obj"
                    color: "#ec1c24"
                }
            ]
        }
        readonly property QtObject sVT: QtObject {
            readonly property real scale: 2.72101
            readonly property color backgroundColor: "#4e5756"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_BassVuz_2-72101.obj"
                    color: "white"
                }
            ]
        }
        readonly property QtObject soldanoHotRod: QtObject {
            readonly property real scale: 9.22912
            readonly property color backgroundColor: "#0a0a0a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SoldanoHotRod_9.22912.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject tortilla: defaultTheme.tortilla
        readonly property QtObject dovovAdud100: QtObject {
            readonly property real scale: 14.9948
            readonly property color backgroundColor: "#ffffff"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DovovAdud100_14-9948.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject tweedLux: QtObject {
            readonly property real scale: 6.12298
            readonly property color backgroundColor: "#caa962"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_TweedDelight_6-12298.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject ultraschall: QtObject {
            readonly property real scale: 6.93329
            readonly property color backgroundColor: "#0a0a0a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VorovOraro_6-93329.obj"
                    color: "white"
                }
            ]
        }
    }
    // The same object as `matchedCabinetTheme`.
    readonly property QtObject rurudozAzaruzuRurTheme: matchedCabinetTheme

    readonly property QtObject componentBrowserTheme: QtObject {
        id: componentBrowserTheme

        readonly property QtObject aC30: defaultTheme.aC30
        readonly property QtObject ampFollower: QtObject {
            readonly property real scale: 1.04109
            readonly property color backgroundColor: "#1d2631"
            readonly property real logoFixedHeight: 28
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierInputLevel_1-04109.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject autoFilter: defaultTheme.autoFilter
        readonly property QtObject varoRoruded: QtObject {
            readonly property real scale: 5.88506
            readonly property color backgroundColor: "#8c8b86"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VaroRoruded_5-88506.obj"
                    color: "#ffffff"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#ffffff"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject bassman: defaultTheme.bassman
        readonly property QtObject diraZodeza2: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneDiraZodeza_5-44446.obj"
                    color: "#42d4df"
                }
            ]
        }
        readonly property QtObject beatSlicerB: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneBeatSlicer_5-44446.obj"
                    color: "#f2a33a"
                }
            ]
        }
        readonly property QtObject bigFuzzPsi: defaultTheme.bigFuzzPsi
        readonly property QtObject cabinetHead: defaultTheme.cabinetHead
        readonly property QtObject cat: defaultTheme.cat
        readonly property QtObject chainsaw: QtObject {
            readonly property real scale: 4.961
            readonly property color backgroundColor: "#262626"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Chainsaw_A_4-961.obj"
                    color: "#e04a1f"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Chainsaw_B_4-961.obj"
                    color: "#f2f2f2"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#f2f2f2"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject chicago: QtObject {
            readonly property real scale: 3.14266
            readonly property color backgroundColor: "#3a4e61"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoA_3-14266.obj"
                    color: "#111111"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoB_3-14266.obj"
                    color: "#e9e3d0"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#e9e3d0"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject zedaziDrive: QtObject {
            readonly property real scale: 3.07908
            readonly property color backgroundColor: "#e6e6e6"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZedaziA_3-07908.obj"
                    color: "white"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ZedaziB_3-07908.obj"
                    color: "black"
                }
            ]
        }
        readonly property QtObject coldPlexi: defaultTheme.coldPlexi
        readonly property QtObject combinator: QtObject {
            readonly property real scale: 5.30894
            readonly property color backgroundColor: "#2d2f33"
            readonly property real logoFixedHeight: 18
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Combinator_5-30894.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject compPedal: defaultTheme.compPedal
        readonly property QtObject controlRoom: defaultTheme.controlRoom
        readonly property QtObject controlRoomCustom8: defaultTheme.controlRoomCustom8
        readonly property QtObject convReverb: defaultTheme.convReverb
        readonly property QtObject crossOverA: defaultTheme.crossOverA
        readonly property QtObject crossOverB: defaultTheme.crossOverB
        readonly property QtObject crossOverMix: QtObject {
            readonly property real scale: 4.45364
            readonly property color backgroundColor: "#2d2f33"
            readonly property real logoFixedHeight: 18
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Crossover_4-45364.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject crumbix: QtObject {
            readonly property real scale: 3.14545
            readonly property color backgroundColor: "#2a2a2a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Crumbix_3-14545.obj"
                    color: "#e8e2d0"
                }
            ]
        }
        readonly property QtObject cryBaby: defaultTheme.cryBaby
        readonly property QtObject decklaneDelay: defaultTheme.decklaneDelay
        readonly property QtObject decklaneFrostverb: defaultTheme.decklaneFrostverb
        readonly property QtObject decklaneReverb: defaultTheme.decklaneReverb
        readonly property QtObject delayMan: defaultTheme.delayMan
        readonly property QtObject demon: defaultTheme.demon
        readonly property QtObject distortion: defaultTheme.distortion
        readonly property QtObject dK3Delay: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneDelay_5-44446.obj"
                    color: "#42d4df"
                }
            ]
        }
        readonly property QtObject dK3Reverb: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneReverb_5-44446.obj"
                    color: "#b88cff"
                }
            ]
        }
        readonly property QtObject vedudeDedazu: QtObject {
            readonly property real scale: 11.5154
            readonly property color backgroundColor: "#e7decc"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Doppel_11-5154.obj"
                    color: "#000000"
                    yOffset: -0.5
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Doppel_leftCircle_11-5154.obj"
                    color: "#223c2e"
                    yOffset: -0.5
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Doppel_rightCircle_11-5154.obj"
                    color: "#d68031"
                    yOffset: -0.5
                }
            ]
        }
        readonly property QtObject dualDelay: defaultTheme.dualDelay
        readonly property QtObject echolaneAQ: defaultTheme.echolaneAQ
        readonly property QtObject echolaneShimmer: defaultTheme.echolaneShimmer
        readonly property QtObject electricLady: defaultTheme.electricLady
        readonly property QtObject ensemble: defaultTheme.ensemble
        readonly property QtObject eQ_Graphic: defaultTheme.eQ_Graphic
        readonly property QtObject eQ_Param: defaultTheme.eQ_Param
        readonly property QtObject eQ_Shelf: defaultTheme.eQ_Shelf
        readonly property QtObject fBCompLite: defaultTheme.fBCompLite
        readonly property QtObject fDN28Reverb: defaultTheme.fDN28Reverb
        readonly property QtObject fender: defaultTheme.fender
        readonly property QtObject filterBank: defaultTheme.filterBank
        readonly property QtObject raduZerave: QtObject {
            readonly property real scale: 12.0276
            readonly property color backgroundColor: "#333333"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_RaduZerave_12-0276.obj"
                    color: "#f2f2f2"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#f2f2f2"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject flangerTC: defaultTheme.flangerTC
        readonly property QtObject formantFilter: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneFormantFilter_5-44446.obj"
                    color: "#e84a8a"
                }
            ]
        }
        readonly property QtObject fuzzAce: defaultTheme.fuzzAce
        readonly property QtObject gater: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneGater_5-44446.obj"
                    color: "#8ae04a"
                }
            ]
        }
        readonly property QtObject grainDelay: defaultTheme.grainDelay
        readonly property QtObject grindel: defaultTheme.grindel
        readonly property QtObject grittle: QtObject {
            readonly property real scale: 1.92186
            readonly property color backgroundColor: "#ffd400"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Grittle_1-92186.obj"
                    color: "#222222"
                }
            ]
        }
        readonly property QtObject hotPlexi: defaultTheme.hotPlexi
        readonly property QtObject frostVerb: defaultTheme.frostVerb
        readonly property QtObject jazzAmp: defaultTheme.jazzAmp
        readonly property QtObject kiloWatt: defaultTheme.kiloWatt
        readonly property QtObject layeron: defaultTheme.layeron
        readonly property QtObject lead800: QtObject {
            readonly property real scale: 6.52487
            readonly property color backgroundColor: "#e7c47a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_lead800_6-52487.obj"
                    color: "#1b1b1b"
                }
            ]
        }
        readonly property QtObject lead800MK2: QtObject {
            readonly property real scale: 3.26845
            readonly property color backgroundColor: "#e7c47a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Jump_3-26845.obj"
                    color: "#1b1b1b"
                }
            ]
        }
        readonly property QtObject lFO: QtObject {
            readonly property real scale: 1.29579
            readonly property color backgroundColor: "#1d2631"
            readonly property real logoFixedHeight: 13
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierLFO_1-29579.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject liftra: defaultTheme.liftra
        readonly property QtObject limiter: defaultTheme.limiter
        readonly property QtObject loFiHand: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneDigitalLofi_5-44446.obj"
                    color: "#ffd903"
                }
            ]
        }
        readonly property QtObject loopStation: defaultTheme.loopStation
        readonly property QtObject macros: defaultTheme.macros
        readonly property QtObject rurudozAzaruzuRur: defaultTheme.rurudozAzaruzuRur
        readonly property QtObject metalVerb: defaultTheme.metalVerb
        readonly property QtObject zeRavu: defaultTheme.zeRavu
        readonly property QtObject mirrovanStomp: defaultTheme.mirrovanStomp
        readonly property QtObject modProcessor: defaultTheme.modProcessor
        readonly property QtObject mulhollandDrive: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneMulhollandDrive_5-44446.obj"
                    color: "#ff7d03"
                }
            ]
        }
        readonly property QtObject multiStepEnvelope: QtObject {
            readonly property real scale: 3.80705
            readonly property color backgroundColor: "#1d2631"
            readonly property real logoFixedHeight: 13
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierEnvelope_3-80705.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject noiseGate: defaultTheme.noiseGate
        readonly property QtObject noiseReduction: defaultTheme.noiseReduction
        readonly property QtObject oktaver: defaultTheme.oktaver
        readonly property QtObject orangePhaser: defaultTheme.orangePhaser
        readonly property QtObject originalCabinet: defaultTheme.originalCabinet
        readonly property QtObject peakFilter: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklanePeakFilter_5-44446.obj"
                    color: "#33a7cf"
                }
            ]
        }
        readonly property QtObject peavey5150: QtObject {
            readonly property real scale: 3.77703
            readonly property color backgroundColor: "#dfe2e5"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_rex51_3-77703.obj"
                    color: "#303030"
                }
            ]
        }
        readonly property QtObject phaserBT: defaultTheme.phaserBT
        readonly property QtObject picoSynth: defaultTheme.picoSynth
        readonly property QtObject plexi: defaultTheme.plexi
        readonly property QtObject pressurion: defaultTheme.pressurion
        readonly property QtObject pressurionGT: defaultTheme.pressurionGT
        readonly property QtObject vuzFilter: defaultTheme.vuzFilter
        readonly property QtObject psycheDelayic: defaultTheme.psycheDelayic
        readonly property QtObject rectifier: defaultTheme.rectifier
        readonly property QtObject rectifierZarozuzad: defaultTheme.rectifierZarozuzad
        readonly property QtObject dirArud: QtObject {
            readonly property real scale: 5.264
            readonly property color backgroundColor: "#3b0f0f"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DirArud_A_5-264.obj"
                    color: "#f2e0c8"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DirArud_B_5-264.obj"
                    color: "#e04a1f"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#e04a1f"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject resochord: defaultTheme.resochord
        readonly property QtObject reverseGrains: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneReverseGrain_5-44446.obj"
                    color: "#a949cf"
                }
            ]
        }
        readonly property QtObject ringModHand: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneRingMod_5-44446.obj"
                    color: "#ff2c03"
                }
            ]
        }
        readonly property QtObject ringModulator: defaultTheme.ringModulator
        readonly property QtObject roomora: defaultTheme.roomora
        readonly property QtObject rotator: defaultTheme.rotator
        readonly property QtObject sansAmp: defaultTheme.sansAmp
        readonly property QtObject sidechainInputComponent: defaultTheme.sidechainInputComponent
        readonly property QtObject scorcher: defaultTheme.scorcher
        readonly property QtObject divaraviZorazo: QtObject {
            readonly property real scale: 3.788
            readonly property color backgroundColor: "#1f2a1c"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DivaraviZorazo_A_3-788.obj"
                    color: "#e3f0d8"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DivaraviZorazo_B_3-788.obj"
                    color: "#9fcf6a"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#9fcf6a"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject zuroruZeduza: defaultTheme.zuroruZeduza
        readonly property QtObject rodedor1176: defaultTheme.rodedor1176
        readonly property QtObject rodedorDBX160VU: defaultTheme.rodedorDBX160VU
        readonly property QtObject rodedorLA2A: defaultTheme.rodedorLA2A
        readonly property QtObject rodedorLex224: defaultTheme.rodedorLex224
        readonly property QtObject rodedorLex480: defaultTheme.rodedorLex480
        readonly property QtObject rodedorMelloraEQ: defaultTheme.rodedorMelloraEQ
        readonly property QtObject rodedorPultEQ: defaultTheme.rodedorPultEQ
        readonly property QtObject rodedorVariMuComp: defaultTheme.rodedorVariMuComp
        readonly property QtObject soldanoHotRod: QtObject {
            readonly property real scale: 9.22912
            readonly property color backgroundColor: "#0a0a0a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SoldanoHotRod_9.22912.obj"
                    color: "#e1e6e6"
                }
            ]
        }
        readonly property QtObject spaceTape: defaultTheme.spaceTape
        readonly property QtObject splitA: defaultTheme.splitA
        readonly property QtObject splitB: defaultTheme.splitB
        readonly property QtObject splitMix: QtObject {
            readonly property real scale: 3.98716
            readonly property color backgroundColor: "#2d2f33"
            readonly property real logoFixedHeight: 18
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_SplitMix_3-98716.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject splitMSA: defaultTheme.splitMSA
        readonly property QtObject splitMSB: defaultTheme.splitMSB
        readonly property QtObject splitMSMix: QtObject {
            readonly property real scale: 3.88275
            readonly property color backgroundColor: "#2d2f33"
            readonly property real logoFixedHeight: 18
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Split-MS_3-88275.obj"
                    color: "#e0e0e0"
                }
            ]
        }
        readonly property QtObject springReverb: defaultTheme.springReverb
        readonly property QtObject sSLEDynamics: defaultTheme.sSLEDynamics
        readonly property QtObject sSLGBusComp: defaultTheme.sSLGBusComp
        readonly property QtObject sSLGEQ: defaultTheme.sSLGEQ
        readonly property QtObject stepSequencer: QtObject {
            readonly property real scale: 1.89557
            readonly property color backgroundColor: "#1d2631"
            readonly property real logoFixedHeight: 28
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierStepSeq_1-89557.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject stepSequencer2: QtObject {
            readonly property real scale: 1.90114
            readonly property color backgroundColor: "#1d2631"
            readonly property real logoFixedHeight: 28
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_ModifierAnalogSeq_1-90114.obj"
                    color: "#d6e4f0"
                }
            ]
        }
        readonly property QtObject stereoTouch: defaultTheme.stereoTouch
        readonly property QtObject stompdeck2: defaultTheme.stompdeck2
        readonly property QtObject stompdeck3: defaultTheme.stompdeck3
        readonly property QtObject studioReverb: defaultTheme.studioReverb
        readonly property QtObject dovovAdud100: QtObject {
            readonly property real scale: 14.9948
            readonly property color backgroundColor: "#dfe2e5"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DovovAdud100_14-9948.obj"
                    color: "#0d0d0d"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#0d0d0d"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject sVT: QtObject {
            readonly property real scale: 2.72101
            readonly property color backgroundColor: "#4e5756"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_BassVuz_2-72101.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject sweepola: defaultTheme.sweepola
        readonly property QtObject swirlon: defaultTheme.swirlon
        readonly property QtObject talkWah: defaultTheme.talkWah
        readonly property QtObject tonarxDelay: defaultTheme.tonarxDelay
        readonly property QtObject toneEQ: defaultTheme.toneEQ
        readonly property QtObject tortilla: QtObject {
            readonly property real scale: 6.04104
            readonly property color backgroundColor: "#222222"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Varozazizide_6-04104.obj"
                    color: "#f2f2f2"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                    color: "#f2f2f2"
                    scale: 3.38231
                    logoFixedHeight: 6
                    xOffset: 59
                    yOffset: -13
                }
            ]
        }
        readonly property QtObject trackMixer: defaultTheme.trackMixer
        readonly property QtObject tranDes: defaultTheme.tranDes
        readonly property QtObject transpose: QtObject {
            readonly property real scale: 5.44446
            readonly property color backgroundColor: "#222222"
            readonly property real logoFixedHeight: 26
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Decklane_5-44446.obj"
                    color: "#555555"
                },
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_DecklaneTransposeStretch_5-44446.obj"
                    color: "#7e79ff"
                }
            ]
        }
        readonly property QtObject trebleBooster: defaultTheme.trebleBooster
        readonly property QtObject tremolo: defaultTheme.tremolo
        readonly property QtObject tubeCompressor: defaultTheme.tubeCompressor
        readonly property QtObject turntableFX: defaultTheme.turntableFX
        readonly property QtObject tweedLux: defaultTheme.tweedLux
        readonly property QtObject ultraschall: QtObject {
            readonly property real scale: 6.93329
            readonly property color backgroundColor: "#0a0a0a"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_VorovOraro_6-93329.obj"
                    color: "#f2f2f2"
                }
            ]
        }
        readonly property QtObject verudevEruvire: defaultTheme.verudevEruvire
        readonly property QtObject volumePedal: defaultTheme.volumePedal
        readonly property QtObject voxWahWah: defaultTheme.voxWahWah
        readonly property QtObject wah: defaultTheme.wah
        readonly property QtObject whammy: defaultTheme.whammy
        readonly property QtObject wobblix: QtObject {
            readonly property real scale: 2.603
            readonly property color backgroundColor: "#4ecfe3"
            readonly property list<QtObject> logoData: [
                LogoData {
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Wobblix_2-603.obj"
                    color: "#153a4a"
                }
            ]
        }
    }
}
