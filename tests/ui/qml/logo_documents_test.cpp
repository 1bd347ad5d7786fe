// The logo documents and their meshes: the folder holds exactly the 157
// documents of the list, each binding its component's keys (the exceptions
// included); the 185 meshes are exactly the parts the schemes and the
// chrome name, each readable by FlatMesh's reader; the committed files are
// what the generators write; and every logo loads and draws without a
// warning (a window on the X server with the OpenGL scene graph, grabbed to
// PNG under the build folder's "test-output" for a look by eye).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "support/qt_test_main.h"
#include "tests/ui/libs/shape_test_support.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/libs/quick/flat_mesh.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/quick/drawing_qml.h"

namespace {

using shape_test::colorDistance;
using shape_test::MessageLog;
using shape_test::Scene;

// The logo documents, by the name before "Logo.qml".
const char* const kDocuments[] = {"AC30",
                                  "AmpFollower",
                                  "AutoFilter",
                                  "VaroRoruded",
                                  "Bassman",
                                  "DiraZodeza2",
                                  "BeatSlicerB",
                                  "BigFuzzPsi",
                                  "CabinetHead",
                                  "Cat",
                                  "Roroziri",
                                  "Dovuded",
                                  "ZedaziDrive",
                                  "ColdPlexi",
                                  "Combinator",
                                  "CompPedal",
                                  "ControlRoom",
                                  "ControlRoomCustom8",
                                  "ConvReverb",
                                  "CrossOverA",
                                  "CrossOverB",
                                  "CrossOverMix",
                                  "Crumbix",
                                  "CryBaby",
                                  "DecklaneDelay",
                                  "DecklaneFrostverb",
                                  "DecklaneReverb",
                                  "DelayMan",
                                  "Demon",
                                  "Distortion",
                                  "DK3Delay",
                                  "DK3Reverb",
                                  "VedudeDedazu",
                                  "DualDelay",
                                  "EcholaneAQ",
                                  "EcholaneShimmer",
                                  "ElectricLady",
                                  "Ensemble",
                                  "EQ_Graphic",
                                  "EQ_Param",
                                  "EQ_Shelf",
                                  "FBCompLite",
                                  "FDN28Reverb",
                                  "Fender",
                                  "FilterBank",
                                  "RaduZerave",
                                  "FlangerTC",
                                  "FormantFilter",
                                  "FuzzAce",
                                  "Gater",
                                  "GlobalFx",
                                  "GrainDelay",
                                  "Grindel",
                                  "Grittle",
                                  "HotPlexi",
                                  "FrostVerb",
                                  "IRLoader",
                                  "JazzAmp",
                                  "KiloWatt",
                                  "Layeron",
                                  "Lead800",
                                  "Lead800MK2",
                                  "LFO",
                                  "Liftra",
                                  "Limiter",
                                  "LoFiHand",
                                  "LoopStation",
                                  "Macros",
                                  "RurudozAzaruzuRur",
                                  "MetalVerb",
                                  "Metronom",
                                  "ZeRavu",
                                  "MirrovanStomp",
                                  "ModProcessor",
                                  "MulhollandDrive",
                                  "MultiStepEnvelope",
                                  "NoiseGate",
                                  "NoiseReduction",
                                  "Oktaver",
                                  "OrangePhaser",
                                  "OriginalCabinet",
                                  "PeakFilter",
                                  "Peavey5150",
                                  "PhaserBT",
                                  "PicoSynth",
                                  "Plexi",
                                  "PresetVolumeComponent",
                                  "Pressurion",
                                  "PressurionGT",
                                  "VuzFilter",
                                  "PsycheDelayic",
                                  "Rectifier",
                                  "RectifierZarozuzad",
                                  "DirArud",
                                  "Resochord",
                                  "ReverseGrains",
                                  "RingModHand",
                                  "RingModulator",
                                  "Roomora",
                                  "Rotator",
                                  "SansAmp",
                                  "SidechainInputComponent",
                                  "Scorcher",
                                  "DivaraviZorazo",
                                  "ZuroruZeduza",
                                  "Rodedor1176",
                                  "RodedorDBX160VU",
                                  "RodedorLA2A",
                                  "RodedorLex224",
                                  "RodedorLex480",
                                  "RodedorMelloraEQ",
                                  "RodedorPultEQ",
                                  "RodedorVariMuComp",
                                  "SoldanoHotRod",
                                  "SpaceTape",
                                  "SplitA",
                                  "SplitB",
                                  "SplitMix",
                                  "SplitMSA",
                                  "SplitMSB",
                                  "SplitMSMix",
                                  "SpringReverb",
                                  "SSLEDynamics",
                                  "SSLGBusComp",
                                  "SSLGEQ",
                                  "StepSequencer",
                                  "StepSequencer2",
                                  "StereoTouch",
                                  "Stompdeck2",
                                  "Stompdeck3",
                                  "StudioReverb",
                                  "DovovAdud100",
                                  "SVT",
                                  "Sweepola",
                                  "Swirlon",
                                  "TalkWah",
                                  "TapeDeck1",
                                  "TapeDeck2",
                                  "TonarxDelay",
                                  "ToneEQ",
                                  "Tortilla",
                                  "TrackMixer",
                                  "TranDes",
                                  "Transpose",
                                  "TrebleBooster",
                                  "Tremolo",
                                  "TubeCompressor",
                                  "TunerComp",
                                  "TurntableFX",
                                  "TweedLux",
                                  "Ultraschall",
                                  "VerudevEruvire",
                                  "VolumePedal",
                                  "VoxWahWah",
                                  "Wah",
                                  "Whammy",
                                  "Wobblix"};

// The mesh parts, by the name between "LOGO_" and ".obj".
const char* const kParts[] = {"ACboxA_4-73573",
                              "ACboxB_4-73573",
                              "AQ6_circle",
                              "AQ6_word_8-94042",
                              "AutoFilter_1-76907",
                              "VaroRoruded_5-88506",
                              "BassVuz_2-72101",
                              "BigFuzzPsi_1-61951",
                              "cabMic_13-0413",
                              "Cat_2-02641",
                              "Chainsaw_A_4-961",
                              "Chainsaw_B_4-961",
                              "ChicagoA_3-14266",
                              "ChicagoB_3-14266",
                              "ChorusFlanger_A_2-83632",
                              "ChorusFlanger_B_2-83632",
                              "ZedaziA_3-07908",
                              "ZedaziB_3-07908",
                              "Combinator_5-30894",
                              "CompPedal_2-28585",
                              "ControlRoom_10-0682",
                              "ControlRoomCustom8_12-939",
                              "CoolPlex_A_3-01284",
                              "CoolPlex_B_3-01284",
                              "Crossover_4-45364",
                              "Crumbix_3-14545",
                              "CryWah_2-74546",
                              "Decklane_5-44446",
                              "DecklaneDiraZodeza_5-44446",
                              "DecklaneBeatSlicer_5-44446",
                              "DecklaneDelay_5-44446",
                              "DecklaneDigitalLofi_5-44446",
                              "DecklaneFormantFilter_5-44446",
                              "DecklaneGater_5-44446",
                              "DecklaneMulhollandDrive_5-44446",
                              "DecklanePeakFilter_5-44446",
                              "DecklaneReverb_5-44446",
                              "DecklaneReverseGrain_5-44446",
                              "DecklaneRingMod_5-44446",
                              "DecklaneTransposeStretch_5-44446",
                              "delayMan_1-99683",
                              "Demon_6-12298",
                              "Distortion_4-27638",
                              "DK12_beat-masher_5-75696",
                              "DK12_beat-slicer_5-0585",
                              "DK12_decklane_8-66418",
                              "DK12_delay_2-59177",
                              "DK12_digital-lofi_5-02443",
                              "DK12_formant-filter_6-86619",
                              "DK12_gater_2-57286",
                              "DK12_mulholland-drive_8-47539",
                              "DK12_peak-filter_5-065",
                              "DK12_reverb_3-27676",
                              "DK12_reverse-grain_6-47539",
                              "DK12_ringmod_3-94126",
                              "DK12_transpose-stretch_8-96643",
                              "Doppel_11-5154",
                              "Doppel_leftCircle_11-5154",
                              "Doppel_rightCircle_11-5154",
                              "DualDelay_4-77851",
                              "Echolane_3-84662",
                              "EcholaneAQ_3-84662",
                              "EcholaneShimmer_3-84662",
                              "ElectricLady_A_2-53468",
                              "ElectricLady_B_2-53468",
                              "Ensemble_4-28639",
                              "EQ_G_2-84235",
                              "EQ_P_2-84235",
                              "EQ_S_2-84235",
                              "fastComp_4-11732",
                              "FDN28Reverb_3-81155",
                              "FilterBank_5-85202",
                              "Varozazizide_6-04104",
                              "RaduZerave_12-0276",
                              "FirmlineBC_11-0164",
                              "FirmlineD_11-3991",
                              "FirmlineEq_6-13234",
                              "FuzzAce_3-04414",
                              "GlobalFX_5-75883",
                              "GrainDelay_1-0914",
                              "Devavivaz_3-42182",
                              "Grindel_6-93742",
                              "Grittle_1-92186",
                              "HarmonicSynthesiser-A_3-38732",
                              "HarmonicSynthesiser-B_3-38732",
                              "HotPlex_A_3-01284",
                              "HotPlex_B_3-01284",
                              "FrostVerb_3-17433",
                              "Jazz_4-681",
                              "Jump_3-26845",
                              "KiloWatt_11.6502",
                              "Layeron_6-97429",
                              "lead800_6-52487",
                              "Liftra_1-97977",
                              "Limiter_3-13682",
                              "Macros_4-40712",
                              "RurudozAzaruzuRur_15-1323",
                              "Metronom_6-45006",
                              "Zeravu_5-06622",
                              "Mirrovan_8-43103",
                              "MirrovanStomp_3-61612",
                              "ModifierAnalogSeq_1-90114",
                              "ModifierEnvelope_3-80705",
                              "ModifierInputLevel_1-04109",
                              "ModifierLFO_1-29579",
                              "ModifierStepSeq_1-89557",
                              "NoiseGate_4-28017",
                              "NoiseReduction_1-88445",
                              "Oktaver_6-48843",
                              "OriginalCabinet_14-383",
                              "Phaser9_5-90959",
                              "PitchPedal-A_2-04429",
                              "PitchPedal-B_2-04429",
                              "Plex_A_1-54187",
                              "Plex_B_1-54187",
                              "PresetVolume_7-85196",
                              "pressurion-A_2-9532",
                              "pressurion-B_2-9532",
                              "pressurionGT-A_4-55291",
                              "pressurionGT-B_4-55291",
                              "VuzFilter_2-39499",
                              "PsycheDelayic_A_1-93629",
                              "PsycheDelayic_B_1-93629",
                              "Punchwell_2-78867",
                              "QV24_3-42662",
                              "QV48_3-42662",
                              "RealWah_A_3-47708",
                              "RealWah_B_3-47708",
                              "RectifierRovizaro_A_10-598",
                              "RectifierRovizaro_B_10-598",
                              "RectifierRovizaro_C_10-598",
                              "DirArud_A_5-264",
                              "DirArud_B_5-264",
                              "ResochordA_3-38251",
                              "ResochordB_3-38251",
                              "RingModulator_2-96568",
                              "Roomora_3-90651",
                              "Rotator_5-03686",
                              "SansAmp_6-0695",
                              "Scorcher_6-80815",
                              "DivaraviZorazo_A_3-788",
                              "DivaraviZorazo_B_3-788",
                              "ZuroruZeduza_2-69638",
                              "Rodedor_5-38354",
                              "SoldanoHotRod_9.22912",
                              "Split-MS_3-88275",
                              "SplitA_0-448573",
                              "SplitB_0-41428",
                              "SplitHigh_1-76085",
                              "SplitLow_1-65742",
                              "SplitMid_1-39596",
                              "SplitMix_3-98716",
                              "SplitSides_2-15302",
                              "SpringReverb_1-36027",
                              "StereoTouch_1-26993",
                              "StonedPhaser_2-07111",
                              "StudioReverb_1-36032",
                              "DovovAdud100_14-9948",
                              "Sweepola_4-16449",
                              "Swirlon_3-94384",
                              "TalkWah_3-45603",
                              "TapeDeck1_7-28315",
                              "TapeDeck2_7-758",
                              "TapeEcho_2-03712",
                              "Tavex_3-38231",
                              "TonarxDelay_4-09224",
                              "ToneEQ_5-11803",
                              "TrebleBooster_2-02236",
                              "Tremolo_5-63926",
                              "TubeCompressor_2-29897",
                              "TunerComp_4-27678",
                              "Twang_6-85853",
                              "TweedDelight_6-12298",
                              "Ravirire_3-99457",
                              "VorovOraro_6-93329",
                              "rex51_3-77703",
                              "VintageVerb_2-00265",
                              "VerudevEruvire_A_2-830",
                              "VerudevEruvire_B_2-830",
                              "VolumePedal_3-057",
                              "WahWah_4-53021",
                              "Wobblix_2-603",
                              "ZK2A_3-83299",
                              "ZK60_4-1953",
                              "ZK76_3-43243"};

// Parts that the chrome draws with inline schemes (title bar, about screen,
// wrapped-effect and DJ-effect frames), not through a logo theme.
const char* const kChromeParts[] = {"AQ6_circle", "AQ6_word_8-94042", "Rodedor_5-38354", "DK12_decklane_8-66418"};

// (colour key, logo key) of a document.
std::pair<QString, QString> keysOf(const QString& name) {
  static const std::map<QString, std::pair<QString, QString>> exceptions = {
      {"IRLoader", {"irLoader", "irLoader"}},   {"TapeDeck1", {"tapeDeck", "tapeDeck1"}},
      {"TapeDeck2", {"tapeDeck", "tapeDeck2"}}, {"Roroziri", {"chainsaw", "chainsaw"}},
      {"Dovuded", {"chicago", "chicago"}},
  };
  const auto it = exceptions.find(name);
  if (it != exceptions.end()) return it->second;
  const QString key = name.left(1).toLower() + name.mid(1);
  return {key, key};
}

const QString kLogoFolder = QStringLiteral(AMPORA_SOURCE_DIR "/ui/qml/AmporaColorSchemes/logos");

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LogoDocuments, FolderHoldsTheListWithTheirKeys) {
  QSet<QString> expected;
  for (const char* name : kDocuments) expected.insert(QLatin1String(name) + QStringLiteral("Logo.qml"));
  ASSERT_EQ(expected.size(), 157);
  const QStringList files = QDir(kLogoFolder).entryList(QDir::Files | QDir::NoDotAndDotDot);
  EXPECT_TRUE(QSet<QString>(files.begin(), files.end()) == expected) << files.join(' ').toStdString();
  EXPECT_EQ(QDir(kLogoFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("resources")});

  const QRegularExpression binding(QStringLiteral("^\\s+(\\w+):"), QRegularExpression::MultilineOption);
  for (const char* name : kDocuments) {
    SCOPED_TRACE(name);
    const QString text = QString::fromUtf8(readFile(kLogoFolder + '/' + name + "Logo.qml"));
    // The same text is in the resources.
    EXPECT_EQ(text.toUtf8(), readFile(QStringLiteral(":/AmporaColorSchemes/logos/") + name + "Logo.qml"));
    EXPECT_TRUE(text.contains(QStringLiteral("import \"qrc:/AmporaColorSchemes\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nRackComponentLogo {")));
    QStringList bound;
    for (auto it = binding.globalMatch(text); it.hasNext();) bound << it.next().captured(1);
    EXPECT_EQ(bound, (QStringList{QStringLiteral("componentColorScheme"), QStringLiteral("logoColorScheme")}));
    const auto keys = keysOf(QLatin1String(name));
    EXPECT_TRUE(text.contains(QStringLiteral("ComponentColorSchemes[componentTheme].%1 ").arg(keys.first)));
    EXPECT_TRUE(text.contains(QStringLiteral("LogoColorSchemes[logoTheme].%1 ").arg(keys.second)));
  }
}

// Every mesh source that a scheme of `theme` names, and checks that each
// scheme's parts are LogoData-like objects.
void collectSources(QObject* theme, QSet<QString>& sources) {
  const QMetaObject* meta = theme->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    auto* scheme = meta->property(i).read(theme).value<QObject*>();
    if (!scheme) continue;
    const QQmlListReference list(scheme, "logoData");
    for (int p = 0; p < list.count(); ++p) {
      const QString source = list.at(p)->property("source").toString();
      if (!source.isEmpty()) sources.insert(source);
    }
  }
}

TEST(LogoMeshes, EveryPartIsNamedAndReadable) {
  const QString prefix = QStringLiteral("qrc:/AmporaColorSchemes/logos/resources/LOGO_");
  QSet<QString> expected;
  for (const char* part : kParts) expected.insert(prefix + part + ".obj");
  ASSERT_EQ(expected.size(), 185);

  const QStringList files = QDir(QStringLiteral(":/AmporaColorSchemes/logos/resources")).entryList(QDir::Files);
  QSet<QString> stored;
  for (const QString& file : files) stored.insert(QStringLiteral("qrc:/AmporaColorSchemes/logos/resources/") + file);
  EXPECT_TRUE(stored == expected) << QStringList((stored - expected).values()).join(' ').toStdString();

  for (const QString& url : expected) {
    SCOPED_TRACE(url.toStdString());
    const auto mesh = vl::quick::parseFlatMesh(readFile(url.mid(3)));
    ASSERT_TRUE(mesh.has_value());
    EXPECT_GT(mesh->faces.size(), 0);
    float low = 0, high = 0;
    for (const auto& v : mesh->vertices) {
      low = std::min({low, v.x, v.y});
      high = std::max({high, v.x, v.y});
      EXPECT_EQ(v.z, 0.0f);
    }
    // The frame is -1 to 1; a part may reach slightly beyond it.
    EXPECT_GE(low, -1.05f);
    EXPECT_LE(high, 1.05f);
  }

  // The schemes of every theme together with the chrome name exactly these.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQml 2.12\nimport LogoColorSchemes 1.0\nQtObject { property QtObject schemes: "
      "LogoColorSchemes }",
      QUrl(QStringLiteral("qrc:/test/Schemes.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* schemes = root->property("schemes").value<QObject*>();
  QSet<QString> named;
  for (const char* theme : {"defaultTheme", "matchedCabinetTheme", "componentBrowserTheme"})
    collectSources(schemes->property(theme).value<QObject*>(), named);
  for (const char* part : kChromeParts) named.insert(prefix + part + ".obj");
  EXPECT_TRUE(named == expected) << "named only: " << QStringList((named - expected).values()).join(' ').toStdString()
                                 << "\nnot named: " << QStringList((expected - named).values()).join(' ').toStdString();
}

// Runs a generator with python3 into a fresh root; empty on success, else
// its output.
QString runGenerator(const QString& script, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(AMPORA_PYTHON),
                QStringList{QStringLiteral(AMPORA_SOURCE_DIR "/tools/") + script} + arguments);
  if (!process.waitForFinished(120000)) return QStringLiteral("did not finish");
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QString::fromUtf8(process.readAll());
  return QString();
}

// Files below `folder` of `generated` that differ from the source tree's, and
// files of the source tree's folder that the generator did not write.
QStringList differences(const QString& generated, const QString& folder) {
  QStringList out;
  const QDir made(generated + '/' + folder);
  const QDir kept(QStringLiteral(AMPORA_SOURCE_DIR "/") + folder);
  QSet<QString> written;
  for (const QString& file : made.entryList(QDir::Files)) {
    written.insert(file);
    if (readFile(made.filePath(file)) != readFile(kept.filePath(file))) out << folder + '/' + file;
  }
  for (const QString& file : kept.entryList(QDir::Files)) {
    if (!written.contains(file)) out << folder + '/' + file + QStringLiteral(" (not generated)");
  }
  return out;
}

TEST(LogoMeshes, CommittedFilesAreWhatTheGeneratorsWrite) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_EQ(runGenerator(QStringLiteral("meshgen/make_meshes.py"), {QStringLiteral("--root"), root.path()}), QString());
  ASSERT_EQ(
      runGenerator(QStringLiteral("logo-documents/make_logo_documents.py"), {QStringLiteral("--root"), root.path()}),
      QString());
  QStringList differ;
  for (const char* folder :
       {"ui/controls/AudioComponentsCommon/resources", "ui/controls/AudioComponentsCommon/resources/knob_meshes",
        "ui/qml/AmporaColorSchemes/logos/resources", "ui/qml/AmporaColorSchemes/logos",
        "ui/qml/Ampora/rack/components/resources", "ui/qml/Ampora/resources"})
    differ << differences(root.path(), QLatin1String(folder));
  EXPECT_TRUE(differ.isEmpty()) << differ.join('\n').toStdString();
  EXPECT_EQ(
      runGenerator(QStringLiteral("meshgen/make_meshes.py"),
                   {QStringLiteral("--placeholders"),
                    QStringLiteral(AMPORA_SOURCE_DIR "/tools/meshgen/PLACEHOLDERS.txt"), QStringLiteral("--check")}),
      QString());
}

// The table of logo documents by display name follows the component
// registry and its table of exceptions.
TEST(ComponentLogoTable, CommittedDocumentIsWhatTheGeneratorWrites) {
  EXPECT_EQ(runGenerator(QStringLiteral("component-logos/make_component_logos.py"), {QStringLiteral("--check")}),
            QString());
}

class LogoRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and the OpenGL scene graph";
  }
};

// All logos in one window, in the rack's settings, then as browser tiles.
TEST_F(LogoRender, EveryLogoDrawsWithoutAWarning) {
  for (const char* theme : {"defaultTheme", "componentBrowserTheme"}) {
    SCOPED_TRACE(theme);
    const bool browser = QLatin1String(theme) == QLatin1String("componentBrowserTheme");
    QByteArray qml = "import QtQuick 2.12\nItem {\n";
    int index = 0;
    for (const char* name : kDocuments) {
      const QByteArray logo = QByteArray(name) + "Logo.qml";
      const int x = (index % 8) * 160, y = (index / 8) * (browser ? 70 : 44);
      qml += "  Loader { x: " + QByteArray::number(x) + "; y: " + QByteArray::number(y) +
             (browser ? "; width: 150; height: 66" : "; width: 150; height: 40") +
             "; source: \"qrc:/AmporaColorSchemes/logos/" + logo + "\"\n" + "    onLoaded: { item.displayName = \"" +
             name + "\";" +
             (browser ? " item.centerLogo = true; item.widthConstraint = 130; item.heightConstraint = 56;"
                        " item.logoTheme = \"" +
                            QByteArray(theme) + "\""
                      : " item.widthConstraint = 100; item.logoScaleOffset = 0.7; item.leftLogoYOffset = -8") +
             " }\n  }\n";
      ++index;
    }
    qml += "}\n";
    MessageLog log;
    Scene scene(qml, 8 * 160, (index / 8 + 1) * (browser ? 70 : 44));
    scene.view().setColor(QColor(QStringLiteral("#5a5a5a")));
    ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
    const QImage image = scene.grab(browser ? QStringLiteral("logos_browser") : QStringLiteral("logos_rack"));
    // The fixed components have no browser logo and draw nothing there.
    EXPECT_TRUE(log.messages(QtWarningMsg).isEmpty()) << log.messages(QtWarningMsg).join('\n').toStdString();
    EXPECT_TRUE(log.messages(QtCriticalMsg).isEmpty()) << log.messages(QtCriticalMsg).join('\n').toStdString();
    // ColdPlexi is document 13 (row 1, column 5): its white part lies on the grey.
    int light = 0;
    const QRect cell(5 * 160, browser ? 70 : 44, 150, browser ? 66 : 40);
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) light += colorDistance(image.pixelColor(x, y), Qt::white) < 8;
    EXPECT_GT(light, 20);
  }
}

// The chrome's logos with inline schemes: the title bar's word mark and
// circle, the wrapped-effect frames' brand mark, the DJ-effect frame's mark.
TEST_F(LogoRender, ChromeLogosDraw) {
  QByteArray qml = "import QtQuick 2.12\nimport \"qrc:/AmporaColorSchemes\"\nColumn {\n";
  const struct {
    const char* part;
    const char* scale;
  } marks[] = {{"AQ6_word_8-94042", "8.94042"},
               {"AQ6_circle", "1"},
               {"Rodedor_5-38354", "5.38354"},
               {"DK12_decklane_8-66418", "8.66418"}};
  for (const auto& mark : marks) {
    qml += QByteArray("  RackComponentLogo { width: 300; height: 50; widthConstraint: 280; heightConstraint: 40\n") +
           "    logoColorScheme: QtObject { property real scale: " + mark.scale +
           "; property list<QtObject> logoData: [ LogoData { source: "
           "\"qrc:/AmporaColorSchemes/logos/resources/LOGO_" +
           mark.part + ".obj\"; color: \"#ffffff\" } ] }\n  }\n";
  }
  qml += "}\n";
  MessageLog log;
  Scene scene(qml, 300, 200);
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QImage image = scene.grab(QStringLiteral("logos_chrome"));
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    int lit = 0;
    for (int y = row * 50; y < row * 50 + 50; ++y)
      for (int x = 0; x < 300; ++x) lit += colorDistance(image.pixelColor(x, y), Qt::white) < 8;
    EXPECT_GT(lit, 50);
  }
  EXPECT_TRUE(log.messages(QtWarningMsg).isEmpty()) << log.messages(QtWarningMsg).join('\n').toStdString();
}

// A logo whose first part's mesh is broken (an index out of range) still
// draws its other part.
TEST_F(LogoRender, ABrokenPartDrawsNothingAndTheRestDraws) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile broken(folder.filePath(QStringLiteral("broken.obj")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("v -1 -1 0\nv 1 -1 0\nv 1 1 0\nf 1 2 7\n");
  broken.close();
  const QByteArray qml =
      "import QtQuick 2.12\nimport \"qrc:/AmporaColorSchemes\"\n"
      "Item {\n  RackComponentLogo {\n    anchors.fill: parent; leftMargin: 0\n"
      "    logoColorScheme: QtObject {\n      property real scale: 2\n"
      "      property list<QtObject> logoData: [\n"
      "        LogoData { source: \"" +
      QUrl::fromLocalFile(broken.fileName()).toEncoded() +
      "\"; color: \"#ff0000\" },\n"
      "        LogoData { source: \"qrc:/AmporaColorSchemes/logos/resources/LOGO_ChicagoA_3-14266.obj\";"
      " color: \"#00ff00\"; scale: 2 }\n      ]\n    }\n  }\n}\n";
  MessageLog log;
  Scene scene(qml, 100, 60);
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QImage image = scene.grab(QStringLiteral("logo_broken_part"));
  int red = 0, green = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      red += colorDistance(image.pixelColor(x, y), QColor(255, 0, 0)) < 8;
      green += colorDistance(image.pixelColor(x, y), QColor(0, 255, 0)) < 8;
    }
  }
  EXPECT_EQ(red, 0);
  EXPECT_GT(green, 100);
  EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("loadObject failed")));
}

}  // namespace

int main(int argc, char** argv) {
  vl::ampora::gui::registerProductQmlModules();
  vl::quick::registerShapeItemTypes();
  vl::ampora::qt::registerDrawingQmlTypes();
  vl::ampora::qt::registerColorSchemeSingletons();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
