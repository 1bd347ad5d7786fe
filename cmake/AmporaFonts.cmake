# The design system's fonts, reproducible build products of our own tools in
# tools/glimmar-fonts (python3 with fontTools):
# - the twelve "Glimmar Roboto" faces: the TrueType Roboto faces of Debian's
#   fonts-roboto-unhinted with new names, weight classes and style flags,
#   with the faces' licence notice beside them;
# - the icon font "Glimmicons" and its QML constants `GlimmarIcons`, both from
#   one table and our own SVG drawings.
# Nothing is downloaded. Configuring stops, naming the package, when one is
# missing (tools/install-deps.sh installs both).

set(AMPORA_ROBOTO_DIR /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
    CACHE PATH "Folder of the TrueType Roboto faces (Debian package fonts-roboto-unhinted)")
set(AMPORA_ROBOTO_LICENCE /usr/share/doc/fonts-roboto-unhinted/copyright
    CACHE FILEPATH "Licence notice of the Roboto faces")
if(NOT EXISTS ${AMPORA_ROBOTO_DIR}/Roboto-Regular.ttf OR NOT EXISTS ${AMPORA_ROBOTO_LICENCE})
  message(FATAL_ERROR "The Roboto faces are missing (${AMPORA_ROBOTO_DIR}): install the Debian package "
                      "fonts-roboto-unhinted (tools/install-deps.sh)")
endif()

# Debian's interpreter, which sees Debian's python3-fonttools, before any
# other python3 on the path.
find_program(AMPORA_FONT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(AMPORA_FONT_PYTHON NAMES python3)
if(NOT AMPORA_FONT_PYTHON)
  message(FATAL_ERROR "python3 is missing: install the Debian package python3 (tools/install-deps.sh)")
endif()
execute_process(COMMAND ${AMPORA_FONT_PYTHON} -c "import fontTools.fontBuilder, fontTools.svgLib.path"
                RESULT_VARIABLE _ampora_fonttools OUTPUT_QUIET ERROR_QUIET)
if(NOT _ampora_fonttools EQUAL 0)
  message(FATAL_ERROR "${AMPORA_FONT_PYTHON} cannot import fontTools: install the Debian package "
                      "python3-fonttools (tools/install-deps.sh)")
endif()

set(AMPORA_GLIMMAR_FACES Thin ThinItalic Light LightItalic Regular RegularItalic Medium MediumItalic Bold BoldItalic
    Black BlackItalic)

# ampora_glimmar_fonts(<folder> <generated var>)
# Builds the fonts into <folder>/fonts and GlimmarIcons.qml into <folder>,
# and sets <generated var> to the GENERATED triples of ampora_qml_registry
# that put them into the bundle glimmar_qml: the fonts under
# "glimmar/resources/fonts/" and the document under
# "imports/com/velorine/Glimmar/Themes/Constants/".
function(ampora_glimmar_fonts folder generated_var)
  set(tools ${PROJECT_SOURCE_DIR}/tools/glimmar-fonts)
  set(fonts ${folder}/fonts)
  set(python ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1 ${AMPORA_FONT_PYTHON})
  set(generated "")

  set(faces "")
  set(sources "")
  foreach(face ${AMPORA_GLIMMAR_FACES})
    list(APPEND faces ${fonts}/Glimmar-Roboto-${face}.ttf)
    list(APPEND generated glimmar_qml glimmar/resources/fonts/Glimmar-Roboto-${face}.ttf
         ${fonts}/Glimmar-Roboto-${face}.ttf)
  endforeach()
  file(GLOB sources ${AMPORA_ROBOTO_DIR}/Roboto-*.ttf)
  set(licence ${fonts}/Glimmar-Roboto-LICENSE.txt)
  list(APPEND generated glimmar_qml glimmar/resources/fonts/Glimmar-Roboto-LICENSE.txt ${licence})
  add_custom_command(
    OUTPUT ${faces} ${licence}
    COMMAND ${python} ${tools}/roboto_faces.py --source ${AMPORA_ROBOTO_DIR} --licence ${AMPORA_ROBOTO_LICENCE}
            --output ${fonts}
    DEPENDS ${tools}/roboto_faces.py ${sources} ${AMPORA_ROBOTO_LICENCE}
    COMMENT "Building the Glimmar Roboto faces"
    VERBATIM)

  file(GLOB drawings CONFIGURE_DEPENDS ${tools}/drawings/*.svg)
  set(icons ${fonts}/Glimmicons.ttf)
  set(qml ${folder}/GlimmarIcons.qml)
  add_custom_command(
    OUTPUT ${icons} ${qml}
    COMMAND ${python} ${tools}/glimmicons.py --table ${tools}/icons.tsv --drawings ${tools}/drawings --font ${icons}
            --qml ${qml}
    DEPENDS ${tools}/glimmicons.py ${tools}/icons.tsv ${drawings}
    COMMENT "Building the Glimmicons icon font"
    VERBATIM)
  list(APPEND generated glimmar_qml glimmar/resources/fonts/Glimmicons.ttf ${icons}
       glimmar_qml imports/com/velorine/Glimmar/Themes/Constants/GlimmarIcons.qml ${qml})
  set(${generated_var} ${generated} PARENT_SCOPE)
endfunction()

# ampora_audio_components_fonts(<folder> <generated var>)
# Copies the control library's five faces into <folder> under the file names
# its documents load, and sets <generated var> to the GENERATED triples of
# ampora_qml_registry that put them (and the faces' licence notice) into the
# bundle audio_components_common_qml under
# "AudioComponentsCommon/resources/fonts/". The condensed faces come from the
# same Debian package, one folder up from the Roboto faces. The light
# display face of the numbers has no Debian package: Roboto Condensed Light
# is stored under its file name, and the documents take the family name from
# the font loader, so they show whatever face the file holds.
set(AMPORA_ROBOTO_CONDENSED_DIR /usr/share/fonts/truetype/roboto/unhinted
    CACHE PATH "Folder of the TrueType Roboto Condensed faces (Debian package fonts-roboto-unhinted)")
function(ampora_audio_components_fonts folder generated_var)
  if(NOT EXISTS ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Light.ttf)
    message(FATAL_ERROR "The Roboto Condensed faces are missing (${AMPORA_ROBOTO_CONDENSED_DIR}): install the "
                        "Debian package fonts-roboto-unhinted (tools/install-deps.sh)")
  endif()
  # <stored name> <source file> pairs.
  set(pairs
      Roboto-Medium_4.ttf ${AMPORA_ROBOTO_DIR}/Roboto-Medium.ttf
      Roboto-Regular.ttf ${AMPORA_ROBOTO_DIR}/Roboto-Regular.ttf
      RobotoCondensed-Light_6.ttf ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Light.ttf
      RobotoCondensed-Regular_4.ttf ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Regular.ttf
      Oswald-ExtraLight.ttf ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Light.ttf
      Roboto-LICENSE.txt ${AMPORA_ROBOTO_LICENCE})
  set(generated "")
  while(pairs)
    list(POP_FRONT pairs name source)
    add_custom_command(
      OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
      DEPENDS ${source}
      COMMENT "Copying the control library's font file ${name}"
      VERBATIM)
    list(APPEND generated audio_components_common_qml AudioComponentsCommon/resources/fonts/${name} ${folder}/${name})
  endwhile()
  set(${generated_var} ${generated} PARENT_SCOPE)
endfunction()

# ampora_application_fonts(<folder> <generated var>)
# Builds the application's six faces into <folder> with roboto_faces.py
# --application (family names "VL-Roboto Medium", "VL-Roboto",
# "VL-RobotoCondensed", "VL-RobotoCondensed Bold", "VL-Oswald ExtraLight" and
# "VL-Chintzy CPU BRK"; docs/linux-platform.md names the faces behind them)
# and sets <generated var> to the GENERATED triples of ampora_qml_registry
# that put them, with both licence notices, into the bundle ampora_qml under
# "Ampora/resources/fonts/".
set(AMPORA_DEJAVU_MONO_BOLD /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
    CACHE FILEPATH "DejaVu Sans Mono Bold (Debian package fonts-dejavu-core)")
set(AMPORA_DEJAVU_LICENCE /usr/share/doc/fonts-dejavu-core/copyright
    CACHE FILEPATH "Licence notice of the DejaVu faces")
function(ampora_application_fonts folder generated_var)
  if(NOT EXISTS ${AMPORA_DEJAVU_MONO_BOLD} OR NOT EXISTS ${AMPORA_DEJAVU_LICENCE})
    message(FATAL_ERROR "DejaVu Sans Mono Bold is missing (${AMPORA_DEJAVU_MONO_BOLD}): install the Debian "
                        "package fonts-dejavu-core (tools/install-deps.sh)")
  endif()
  set(tools ${PROJECT_SOURCE_DIR}/tools/glimmar-fonts)
  set(names VL-Roboto-Medium.ttf VL-Roboto-Regular.ttf VL-RobotoCondensed-Regular.ttf VL-RobotoCondensed-Bold.ttf
            VL-Oswald-ExtraLight.ttf VL-ChintzyCPU.ttf VL-Roboto-LICENSE.txt VL-ChintzyCPU-LICENSE.txt)
  set(outputs "")
  set(generated "")
  foreach(name ${names})
    list(APPEND outputs ${folder}/${name})
    list(APPEND generated ampora_qml Ampora/resources/fonts/${name} ${folder}/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1 ${AMPORA_FONT_PYTHON} ${tools}/roboto_faces.py
            --application --source ${AMPORA_ROBOTO_DIR} --condensed ${AMPORA_ROBOTO_CONDENSED_DIR}
            --mono ${AMPORA_DEJAVU_MONO_BOLD} --licence ${AMPORA_ROBOTO_LICENCE}
            --mono-licence ${AMPORA_DEJAVU_LICENCE} --output ${folder}
    DEPENDS ${tools}/roboto_faces.py ${AMPORA_ROBOTO_DIR}/Roboto-Medium.ttf ${AMPORA_ROBOTO_DIR}/Roboto-Regular.ttf
            ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Regular.ttf
            ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Bold.ttf
            ${AMPORA_ROBOTO_CONDENSED_DIR}/RobotoCondensed-Light.ttf ${AMPORA_DEJAVU_MONO_BOLD}
            ${AMPORA_ROBOTO_LICENCE} ${AMPORA_DEJAVU_LICENCE}
    COMMENT "Building the application's VL faces"
    VERBATIM)
  set(${generated_var} ${generated} PARENT_SCOPE)
endfunction()
