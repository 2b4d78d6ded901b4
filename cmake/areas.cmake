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

# test_area(<name> DIR <folder> LIBS <targets...>)
# One test executable per folder of tests; no sources yet means no executable.
function(test_area name)
    cmake_parse_arguments(T "" "DIR" "LIBS" ${ARGN})
    collect_sources(srcs ${T_DIR})
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/${T_DIR}" TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
