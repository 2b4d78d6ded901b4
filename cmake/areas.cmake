# Each area is one folder of sources compiled into a static archive. Sources are
# collected from the folder so that areas can grow without touching the build files.

function(collect_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# area(<target> DIRS <folders...> [EXCLUDE <subfolders...>] [DEPS <targets...>])
# An area without sources yet becomes an interface target so that dependents still link.
function(area target)
    cmake_parse_arguments(A "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
    collect_sources(srcs ${A_DIRS})
    foreach(dir IN LISTS A_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/")
    endforeach()
    if(srcs)
        add_library(${target} STATIC ${srcs})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
    endif()
endfunction()

# test_area(<name> DIR <folder> [FILES <files...>] LIBS <targets...> [QT])
# One test executable per folder of tests; no sources yet means no executable. With QT the tests
# start with the Qt layer's backends installed, as the program does (tests/qt_test_main.cpp).
# A folder whose whole run takes too long to be run whole is split: each program with FILES holds
# those files of the folder, named before the folder's program without FILES, which holds all the
# others, a file added later included.
function(test_area name)
    cmake_parse_arguments(T "QT" "DIR" "LIBS;FILES" ${ARGN})
    get_property(taken GLOBAL PROPERTY "test_area_taken_${T_DIR}")
    if(T_FILES)
        set(srcs)
        foreach(file IN LISTS T_FILES)
            set(path "${PROJECT_SOURCE_DIR}/${T_DIR}/${file}")
            if(NOT EXISTS "${path}")
                message(FATAL_ERROR "test_area(${name}): ${T_DIR}/${file} does not exist")
            endif()
            if(path IN_LIST taken)
                message(FATAL_ERROR "test_area(${name}): ${T_DIR}/${file} is in another program already")
            endif()
            list(APPEND srcs "${path}")
        endforeach()
        set_property(GLOBAL APPEND PROPERTY "test_area_taken_${T_DIR}" ${srcs})
    else()
        collect_sources(srcs ${T_DIR})
        if(taken)
            list(REMOVE_ITEM srcs ${taken})
        endif()
    endif()
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(T_QT)
        set(main qt_test_main)
    else()
        set(main GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${main} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/${T_DIR}" TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    register_tests(${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# register_tests(<target> ENVIRONMENT <NAME=value;...>)
# Registers the cases of a test executable with ctest, once the folder has been read. A real-display
# case starts an X server and a program under test, a load of its own: each takes a slot of the
# resource `xdisplay`, of which ctest has only a few (the top CMakeLists.txt) whatever -j it is given.
# The real-display cases are found by their source: every case of a file that includes the
# real-display driver, directly or through a header of the project (a fixture).
function(register_tests target)
    cmake_parse_arguments(R "" "" "ENVIRONMENT" ${ARGN})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL register_tests_now [[${target}]] [[${R_ENVIRONMENT}]])")
endfunction()

function(register_tests_now target environment)
    real_display_suites(${target} suites)
    if(suites)
        list(TRANSFORM suites REPLACE "(.+)" "\\1.*:*/\\1.*")
        list(JOIN suites ":" filter)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "${filter}" TEST_LIST ${target}_REAL_DISPLAY_TESTS PROPERTIES RESOURCE_GROUPS "xdisplay:1")
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "-${filter}")
        set(lists ${target}_REAL_DISPLAY_TESTS ${target}_TESTS)
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set(lists ${target}_TESTS)
    endif()
    # gtest_discover_tests hands its properties on as one flat list, so a list value such as the
    # environment falls apart at its semicolons and only its first variable reached the cases. The
    # environment is set after discovery instead, on every case found, read after the cases' own file.
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
    set(content)
    foreach(cases IN LISTS lists)
        string(APPEND content "if(NOT \"\${${cases}}\" STREQUAL \"\")\n"
            "    set_tests_properties(\${${cases}} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
            "endif()\n")
    endforeach()
    file(WRITE ${file} "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# The test suites (TEST, TEST_F, TEST_P) of a target's sources that use the real-display driver.
function(real_display_suites target out)
    get_target_property(sources ${target} SOURCES)
    set(suites)
    foreach(source IN LISTS sources)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        includes_real_display("${source}" uses)
        if(uses)
            # A case added to the file is counted at the next build.
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
            file(STRINGS "${source}" lines REGEX "^[ ]*TEST(_F|_P)?\\([ ]*[A-Za-z0-9_]+")
            foreach(line IN LISTS lines)
                string(REGEX REPLACE "^[ ]*TEST(_F|_P)?\\([ ]*([A-Za-z0-9_]+).*" "\\2" suite "${line}")
                list(APPEND suites ${suite})
            endforeach()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    set(${out} ${suites} PARENT_SCOPE)
endfunction()

# Whether a file includes the real-display driver, directly or through a header of the project's
# tests. An include is looked for as the compiler does: beside the including file first, then from
# the repository's root ("clerk_day_fixture.h" as well as "tests/program/shell/clerk_day_fixture.h").
function(includes_real_display file out)
    get_filename_component(root "${PROJECT_SOURCE_DIR}" REALPATH)
    set(driver "${root}/tests/display/driver/display_session.h")
    set(seen ${ARGN} "${file}")
    get_filename_component(dir "${file}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ ]*#[ ]*include[ ]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ ]*#[ ]*include[ ]*\"([^\"]+)\".*" "\\1" header "${line}")
        set(path "")
        foreach(base IN ITEMS "${dir}" "${root}")
            if(NOT path AND EXISTS "${base}/${header}")
                get_filename_component(path "${base}/${header}" REALPATH)
            endif()
        endforeach()
        if(path STREQUAL driver)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        # Only the tests' own headers can lead to the driver; each is read once on a path.
        string(FIND "${path}" "${root}/tests/" at)
        if(at EQUAL 0 AND NOT path IN_LIST seen)
            includes_real_display("${path}" found ${seen})
            if(found)
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()
