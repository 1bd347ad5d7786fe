#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: quiet when everything is present, and runs `apt-get update`
# only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # platform library
  zlib1g-dev libssl-dev libxerces-c-dev libfmt-dev libpugixml-dev nlohmann-json3-dev
  libsqlite3-dev libpng-dev libudev-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  libboost-locale-dev libboost-regex-dev libboost-program-options-dev
  libboost-date-time-dev libboost-random-dev libboost-math-dev
  # DSP: single-precision FFT plans behind the convolution engine
  libfftw3-dev
  # Qt 5.15
  qtbase5-dev qtbase5-private-dev qtdeclarative5-dev qtdeclarative5-private-dev
  qtquickcontrols2-5-dev libqt5svg5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls
  qml-module-qtquick-controls2 qml-module-qtquick-layouts qml-module-qtqml-models2
  qml-module-qtgraphicaleffects qml-module-qtquick-shapes qml-module-qtquick-dialogs
  qml-module-qtquick-templates2
  # the control library's level meters (Gauge of Qt Quick Extras)
  qml-module-qtquick-extras
  # QML cache compiler: the compiled units of the QML documents
  qtdeclarative5-dev-tools
  # Qt Quick Test cases of the QML libraries
  qml-module-qttest
  # X11 embedding of the editor and headless display for tests; Mesa's
  # software OpenGL (llvmpipe) gives Qt Quick under Xvfb the OpenGL scene graph
  # and the threaded render loop a host with a graphics driver gets
  libx11-dev libxcb1-dev libx11-xcb-dev xvfb xauth x11-utils libgl1-mesa-dri
  # the test host's scripted pointer and keys (XTest)
  libxtst-dev
  # the standalone application's audio drivers: JACK (with the server, whose
  # dummy backend the standalone tests run) and ALSA (PCM and sequencer)
  libjack-jackd2-dev jackd2 libasound2-dev
  # the design system's fonts: Roboto faces renamed, and the icon font built
  # from our own drawings (a build step in python3 with fontTools)
  fonts-roboto-unhinted fonts-dejavu-core python3-fonttools
  # test fixtures: message catalogues, checksums, a packaged VST 2 plug-in;
  # valgrind checks the module's load and unload in a child process
  gettext coreutils python3 dpf-plugins-vst valgrind
  # a locale with a decimal comma (generated below) for locale-independence tests
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "install-deps: done"
fi

# de_DE.UTF-8 writes numbers with a decimal comma; tests use it to prove that
# stored numbers never depend on the process locale. Generated once.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf8'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "install-deps: could not generate de_DE.UTF-8; the tests that need it are skipped"
fi
