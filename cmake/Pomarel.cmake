# Helpers shared by every CMakeLists of the tree.

# The App library is one shared library. Non-QML folders add their sources to it with
# pomarel_app_sources() or, below the page framework, to pomarel_core; every screen area is a static QML module made by pomarel_add_area(),
# linked whole into App, and its plugin is imported by app/main.
function(pomarel_app_sources)
    target_sources(App PRIVATE ${ARGN})
endfunction()

# The folders of pomarel_core (the service and data code, without Qt Gui or Qt Quick) add theirs
# with pomarel_core_sources().
function(pomarel_core_sources)
    target_sources(pomarel_core PRIVATE ${ARGN})
endfunction()

# pomarel_add_area(<target> URI <uri> [PAGES <dir>...] [SOURCES ...] [QML_FILES ...] [RESOURCES ...])
# Each PAGES folder (relative to the calling CMakeLists) is one screen: its C++ files and those of
# its component folders are compiled into the area, its QML files become the module's files under
# their bare names (qrc:/<Uri path>/<Name>.qml), and the folder is an include path (the generated
# QML type registration includes each store's header by its bare name).
function(pomarel_add_area target)
    cmake_parse_arguments(ARG "" "URI" "PAGES;SOURCES;QML_FILES;RESOURCES" ${ARGN})
    set(sources ${ARG_SOURCES})
    set(qml_files ${ARG_QML_FILES})
    set(include_dirs)
    foreach(dir ${ARG_PAGES})
        get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS ${abs}/*.h ${abs}/*.cpp)
        file(GLOB_RECURSE page_qml CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${abs}/*.qml)
        list(APPEND sources ${page_sources})
        foreach(file ${page_qml})
            get_filename_component(name ${file} NAME)
            set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
            list(APPEND qml_files ${file})
        endforeach()
        list(APPEND include_dirs ${abs})
    endforeach()
    # A page folder inside another (settings/subscribe) is named on its own for its include path.
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES qml_files)
    qt_add_library(${target} STATIC)
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
        SOURCES ${sources}
        QML_FILES ${qml_files}
        RESOURCES ${ARG_RESOURCES}
        NO_PLUGIN_OPTIONAL)
    target_include_directories(${target} PRIVATE ${include_dirs})
    target_link_libraries(${target} PUBLIC pomarel_app_interface)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    set_property(GLOBAL APPEND PROPERTY POMAREL_AREAS ${target})
    string(REPLACE "." "_" plugin_class "${ARG_URI}")
    set_property(GLOBAL APPEND PROPERTY POMAREL_AREA_PLUGINS "${plugin_class}Plugin")
endfunction()

# pomarel_add_test(<name> [WIDGETS] SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest executable with the shared test main (a QGuiApplication, offscreen; a QApplication
# with WIDGETS).
function(pomarel_add_test name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WIDGETS)
        set(test_main pomarel_test_widgets_main)
    else()
        set(test_main pomarel_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${test_main} pomarel_test_support ${ARG_LIBS})
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h <gtest/gtest.h>)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
