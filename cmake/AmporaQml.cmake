# QML documents built into the product: resource bundles, the compiled units
# of their documents and the registries that serve those units to the QML
# engine, and the static QML plug-ins of the libraries.

# Qt's QML cache compiler, from the Qt installation the build links.
get_target_property(_ampora_qmake Qt5::qmake IMPORTED_LOCATION)
get_filename_component(_ampora_qt_bin "${_ampora_qmake}" DIRECTORY)
find_program(AMPORA_QMLCACHEGEN qmlcachegen HINTS "${_ampora_qt_bin}" NO_DEFAULT_PATH)
find_program(AMPORA_QMLCACHEGEN qmlcachegen REQUIRED)
set(AMPORA_QML_UNIT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AmporaQmlUnit.cmake)

# Writes <file> only when its content changes, so that what depends on it is
# not rebuilt by every configure run.
function(_ampora_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

# ampora_qml_registry(<target> NAMESPACE <c++ namespace> ROOT <folder>
#                     BUNDLES <name> <folder> [<name> <folder> ...]
#                     [UNIT_TEXTS <folder>])
#
# Builds QML trees into <target>:
# - every file below ROOT/<folder> goes into the resource bundle <name>
#   (Qt resource format 3, registered by Q_INIT_RESOURCE(<name>)) under its
#   path relative to ROOT, e.g. ROOT/Ampora/main.qml as "/Ampora/main.qml";
#   a folder that does not exist gives an empty bundle;
# - every ".qml" document of the bundles is compiled by qmlcachegen into a
#   compiled unit;
# - one registry for all bundles of the call: the generated source defines,
#   in NAMESPACE, `compiledQmlRegistry()` (the process-wide
#   CompiledQmlRegistry holding one entry per document, built on first use
#   and installed as a unit-cache hook of the QML engine) and
#   `lookupCachedQmlUnit(const QUrl&)` (that hook). The entries are generated
#   from the same list as the units, so the registry always holds exactly
#   the trees' documents. The header declaring both functions is the
#   module's own.
# GENERATED: triples <bundle> <path> <file> adding the build product <file>
# (the output of a custom command of the same folder) to the bundle <bundle>
# under <path> (relative, as the tree's files are); a ".qml" one is compiled
# and entered like the tree's documents.
# UNIT_TEXTS (tests only): a document whose relative path also exists below
# this folder is compiled from that other text, which proves that the
# engine runs the compiled unit and not the stored text.
# Fonts (".ttf", ".otf") are stored uncompressed: Qt reads a font whole, and
# an uncompressed resource is used in place instead of being inflated into
# a copy.
function(ampora_qml_registry target)
  cmake_parse_arguments(A "" "NAMESPACE;ROOT;UNIT_TEXTS" "BUNDLES;GENERATED" ${ARGN})
  if(NOT A_NAMESPACE OR NOT A_ROOT OR NOT A_BUNDLES)
    message(FATAL_ERROR "ampora_qml_registry: NAMESPACE, ROOT and BUNDLES are required")
  endif()
  string(MAKE_C_IDENTIFIER "${A_NAMESPACE}" stem)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/qml_registry/${stem})
  file(MAKE_DIRECTORY ${out})
  set(units_namespace "ampora_qml_units_${stem}")

  set(index 0)
  set(declarations "")
  set(records "")
  set(entries "")
  set(bundle_names "")
  set(generated "")
  set(bundles ${A_BUNDLES})
  while(bundles)
    list(POP_FRONT bundles name folder)
    if(NOT folder)
      message(FATAL_ERROR "ampora_qml_registry: bundle ${name} has no folder")
    endif()
    list(APPEND bundle_names ${name})
    set(files "")
    if(IS_DIRECTORY ${A_ROOT}/${folder})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${A_ROOT}/${folder}/*)
      list(FILTER files EXCLUDE REGEX "/\\.[^/]*$")
      list(SORT files)
    endif()

    # Relative paths beside the files: the tree's, then the generated ones.
    set(rels "")
    foreach(f ${files})
      file(RELATIVE_PATH rel ${A_ROOT} ${f})
      list(APPEND rels ${rel})
    endforeach()
    set(generated_files ${A_GENERATED})
    while(generated_files)
      list(POP_FRONT generated_files g_bundle g_rel g_file)
      if(NOT g_file)
        message(FATAL_ERROR "ampora_qml_registry: GENERATED takes <bundle> <path> <file> triples")
      endif()
      if(g_bundle STREQUAL name)
        list(APPEND files ${g_file})
        list(APPEND rels ${g_rel})
      endif()
    endwhile()

    set(qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n")
    foreach(f rel IN ZIP_LISTS files rels)
      string(REPLACE "&" "&amp;" rel_xml "${rel}")
      string(REPLACE "&" "&amp;" f_xml "${f}")
      set(attributes "")
      if(f MATCHES "\\.(ttf|otf)$")
        set(attributes " compression-algorithm=\"none\"")
      endif()
      string(APPEND qrc "    <file alias=\"${rel_xml}\"${attributes}>${f_xml}</file>\n")
      if(f MATCHES "\\.qml$")
        set(text ${f})
        if(A_UNIT_TEXTS AND EXISTS ${A_UNIT_TEXTS}/${rel})
          set(text ${A_UNIT_TEXTS}/${rel})
        endif()
        set(unit_cpp ${out}/unit_${index}.cpp)
        add_custom_command(
          OUTPUT ${unit_cpp}
          COMMAND ${CMAKE_COMMAND} -DQMLCACHEGEN=${AMPORA_QMLCACHEGEN} -DSOURCE=${text} -DRESOURCE_PATH=/${rel}
                  -DNAMESPACE=${units_namespace} -DUNIT=u${index} -DOUTPUT=${unit_cpp} -P ${AMPORA_QML_UNIT_SCRIPT}
          DEPENDS ${text} ${AMPORA_QML_UNIT_SCRIPT}
          COMMENT "Compiling QML unit /${rel}"
          VERBATIM)
        list(APPEND generated ${unit_cpp})
        string(APPEND declarations "namespace u${index} { extern const unsigned char qmlData[]; }\n")
        string(APPEND records
               "    {reinterpret_cast<const QV4::CompiledData::Unit*>(${units_namespace}::u${index}::qmlData), nullptr, nullptr},\n")
        string(APPEND entries "    {\"/${rel}\", &kUnits[${index}]},\n")
        math(EXPR index "${index} + 1")
      endif()
    endforeach()
    string(APPEND qrc "  </qresource>\n</RCC>\n")

    set(qrc_file ${out}/${name}.qrc)
    _ampora_write_if_changed(${qrc_file} "${qrc}")
    set(qrc_cpp ${out}/qrc_${name}.cpp)
    add_custom_command(
      OUTPUT ${qrc_cpp}
      COMMAND Qt5::rcc --name ${name} --output ${qrc_cpp} ${qrc_file}
      DEPENDS ${qrc_file} ${files}
      COMMENT "Bundling QML resources ${name}"
      VERBATIM)
    list(APPEND generated ${qrc_cpp})
  endwhile()

  # The registry's entries.
  string(REPLACE ";" ", " bundle_list "${bundle_names}")
  set(cpp "// Generated by ampora_qml_registry (cmake/AmporaQml.cmake) for the bundles ${bundle_list}:\n")
  string(APPEND cpp "// one compiled unit per QML document, and the registry that serves them.\n\n")
  string(APPEND cpp "#include <cstddef>\n\n#include <QUrl>\n#include <QtQml/qqmlprivate.h>\n\n")
  string(APPEND cpp "#include \"ui/qml/compiled_qml_registry.h\"\n\n")
  if(index GREATER 0)
    string(APPEND cpp "namespace ${units_namespace} {\n${declarations}}  // namespace ${units_namespace}\n\n")
  endif()
  string(APPEND cpp "namespace ${A_NAMESPACE} {\n\nnamespace {\n\n")
  if(index GREATER 0)
    string(APPEND cpp "const QQmlPrivate::CachedQmlUnit kUnits[] = {\n${records}};\n\n")
    string(APPEND cpp "const vl::ampora::qml::CompiledQmlEntry kEntries[] = {\n${entries}};\n\n")
    string(APPEND cpp "struct Tree {\n  static constexpr const vl::ampora::qml::CompiledQmlEntry* entries = kEntries;\n")
  else()
    string(APPEND cpp "struct Tree {\n  static constexpr const vl::ampora::qml::CompiledQmlEntry* entries = nullptr;\n")
  endif()
  string(APPEND cpp "  static constexpr std::size_t count = ${index};\n};\n\n")
  string(APPEND cpp "}  // namespace\n\n")
  string(APPEND cpp "const QQmlPrivate::CachedQmlUnit* lookupCachedQmlUnit(const QUrl& url);\n\n")
  string(APPEND cpp "using Registry = vl::ampora::qml::CompiledQmlTree<Tree, &lookupCachedQmlUnit>;\n\n")
  string(APPEND cpp "vl::ampora::qml::CompiledQmlRegistry* compiledQmlRegistry() { return Registry::instance(); }\n\n")
  string(APPEND cpp "const QQmlPrivate::CachedQmlUnit* lookupCachedQmlUnit(const QUrl& url) { return Registry::lookup(url); }\n\n")
  string(APPEND cpp "}  // namespace ${A_NAMESPACE}\n")
  set(registry_cpp ${out}/registry.cpp)
  _ampora_write_if_changed(${registry_cpp} "${cpp}")
  list(APPEND generated ${registry_cpp})

  # Generated sources hold no Qt meta-objects: keep them away from AUTOMOC.
  set_source_files_properties(${generated} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${generated})
endfunction()

# ampora_qml_static_plugin(<target> HEADER <header> URI <uri>)
#
# Compiles the meta-object of the QML extension plug-in declared in <header>
# (a QQmlExtensionPlugin with Q_PLUGIN_METADATA) as a static plug-in whose
# metadata carries the module URI list ["<uri>"], the key by which the QML
# engine matches a module's "qmldir" to a static plug-in. The plug-in's
# entry pair is qt_static_plugin_<class name>(); whoever links the library
# registers it with qRegisterStaticPluginFunction before the first engine
# imports the module.
function(ampora_qml_static_plugin target)
  cmake_parse_arguments(A "" "HEADER;URI" "" ${ARGN})
  if(NOT A_HEADER OR NOT A_URI)
    message(FATAL_ERROR "ampora_qml_static_plugin: HEADER and URI are required")
  endif()
  get_filename_component(header ${A_HEADER} ABSOLUTE)
  set_source_files_properties(${header} PROPERTIES SKIP_AUTOMOC ON)
  qt5_wrap_cpp(moc_srcs ${header} TARGET ${target} OPTIONS -Muri=${A_URI} -DQT_STATICPLUGIN)
  set_source_files_properties(${moc_srcs} PROPERTIES SKIP_AUTOGEN ON COMPILE_DEFINITIONS QT_STATICPLUGIN)
  target_sources(${target} PRIVATE ${moc_srcs})
endfunction()
