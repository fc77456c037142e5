# Helpers shared by every CMakeLists of the tree.

# The App library is one shared library. Non-QML folders add their sources to it with
# pomarel_app_sources(); every screen area is a static QML module made by pomarel_add_area(),
# linked whole into App, and its plugin is imported by app/main.
function(pomarel_app_sources)
    target_sources(App PRIVATE ${ARGN})
endfunction()

# pomarel_add_area(<target> URI <uri> [SOURCES ...] [QML_FILES ...] [RESOURCES ...])
function(pomarel_add_area target)
    cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES" ${ARGN})
    qt_add_library(${target} STATIC)
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
        SOURCES ${ARG_SOURCES}
        QML_FILES ${ARG_QML_FILES}
        RESOURCES ${ARG_RESOURCES}
        NO_PLUGIN_OPTIONAL)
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
