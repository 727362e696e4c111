# One library per folder under src/: every .cpp and .h of the folder, linked
# only to the folders below it.
function(qmr_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;QT" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.(cpp|qrc)$")
    list(FILTER cpp EXCLUDE REGEX "/main\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(qtlibs)
    foreach(module ${ARG_QT})
        list(APPEND qtlibs Qt5::${module})
    endforeach()
    if(cpp)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${qtlibs})
        # Ninja reruns moc only when a file it already knew changes; when the
        # glob finds another set of files, moc's stamp goes, so that a new
        # header reaches moc in an existing build folder too.
        set(source_list ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
        set(known_sources)
        if(EXISTS ${source_list})
            file(READ ${source_list} known_sources)
        endif()
        if(NOT known_sources STREQUAL "${sources}")
            file(WRITE ${source_list} "${sources}")
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${qtlibs})
    endif()
endfunction()

# One test program per tst_*.cpp of the calling folder. Each test runs
# offscreen; the test support library gives it a home of its own. INCLUDES
# names the test folders below whose fixture helpers it shares.
function(qmr_add_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;LABELS;INCLUDES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source ${tests})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE qmr_testsupport ${ARG_LIBS})
        target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            LABELS "${ARG_LABELS}"
            TIMEOUT 300
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
    endforeach()
endfunction()
