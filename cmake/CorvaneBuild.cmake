# Project-wide build settings: warnings, sanitizers, ccache and the service origins.

set(CORVANE_API_ORIGIN "http://127.0.0.1:8787" CACHE STRING "Origin of the chat service's REST API and hub")
set(CORVANE_WEB_ORIGIN "http://127.0.0.1:8787" CACHE STRING "Origin of the chat service's web site")
option(CORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CORVANE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
option(CORVANE_BUILD_TESTS "Build the test suite" ON)
option(CORVANE_BUILD_BENCH "Build the benchmarks" ON)
option(CORVANE_BUILD_FUZZERS "Build libFuzzer targets (needs clang)" OFF)
option(CORVANE_PCH "Precompile the common Qt and standard headers once per tree" ON)
option(CORVANE_UNITY "Compile each library in a few unity translation units" ON)

# A release build talks to https origins only and gets the production network policy;
# anything else (the local service on loopback) is a development build.
if(CORVANE_API_ORIGIN MATCHES "^https://" AND CORVANE_WEB_ORIGIN MATCHES "^https://")
    set(CORVANE_DEVELOPMENT_BUILD OFF)
    set(CORVANE_DEVELOPMENT_BUILD_BOOL false)
else()
    set(CORVANE_DEVELOPMENT_BUILD ON)
    set(CORVANE_DEVELOPMENT_BUILD_BOOL true)
endif()

find_program(CORVANE_CCACHE ccache)
if(CORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CORVANE_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER "${CORVANE_CCACHE}")
endif()

# mold links the many test programs in a fraction of the time of the default linker.
find_program(CORVANE_MOLD mold)
if(CORVANE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

add_library(corvane_build_flags INTERFACE)
target_compile_options(corvane_build_flags INTERFACE -Wall -Wextra -Wpedantic)
if(CORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(corvane_build_flags INTERFACE -Werror)
endif()
target_compile_definitions(corvane_build_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

if(CORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# One precompiled header per tree, reused by every target of the same kind: a library's code is
# position independent, an executable's is not, and the compiler takes a header only from the
# same kind. A target whose own definitions change what the header means compiles without it.
# The test programs' own code compiles unoptimised whatever the tree: what they test is the
# libraries, built as the tree says, and unoptimised test code compiles in about two thirds of
# the time.
set(CORVANE_TEST_CODE_OPTIONS -O0)

if(CORVANE_PCH)
    add_library(corvane_pch_lib STATIC ${PROJECT_SOURCE_DIR}/cmake/CorvanePchLib.cpp)
    add_executable(corvane_pch_exe ${PROJECT_SOURCE_DIR}/cmake/CorvanePchExe.cpp)
    add_executable(corvane_pch_test ${PROJECT_SOURCE_DIR}/cmake/CorvanePchExe.cpp)
    target_compile_options(corvane_pch_test PRIVATE ${CORVANE_TEST_CODE_OPTIONS})
    foreach(pch IN ITEMS corvane_pch_lib corvane_pch_exe corvane_pch_test)
        # Qt Network's headers without its definition: every target defines QT_CORE_LIB, and
        # the compiler refuses a header made with a definition the target lacks.
        target_link_libraries(${pch} PRIVATE Qt6::Core corvane_build_flags)
        target_include_directories(${pch} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt6::Network,INTERFACE_INCLUDE_DIRECTORIES>)
        target_precompile_headers(${pch} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/CorvanePch.h)
    endforeach()
endif()

# corvane_use_pch(target [TEST]): the tree's precompiled header for one of the project's targets
# (TEST: a test program, compiled with CORVANE_TEST_CODE_OPTIONS).
function(corvane_use_pch target)
    if(NOT CORVANE_PCH)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(ARGN STREQUAL "TEST")
        target_precompile_headers(${target} REUSE_FROM corvane_pch_test)
    elseif(type STREQUAL "EXECUTABLE")
        target_precompile_headers(${target} REUSE_FROM corvane_pch_exe)
    else()
        target_precompile_headers(${target} REUSE_FROM corvane_pch_lib)
    endif()
endfunction()

# corvane_speed_up(target): precompiled header and unity batches for a library of the project.
function(corvane_speed_up target)
    corvane_use_pch(${target})
    if(CORVANE_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
        # GCC's warning is about headers, and a unity batch includes each source like one: a
        # file's private (anonymous namespace) types in its own classes are fine there.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# corvane_include_root(target [INTERFACE]): the folder a target's headers are named from, so an
# include always names its folder and same-named headers of two areas can never be confused:
# client/core for the core ("api/ServerApi.h"), client for the interface's view modules
# ("shell/main/MainViewModel.h"), the repository for the host, the service, the tests and the
# benchmarks ("host/bridge/HostBridge.h", "tests/core/live/LiveService.h").
function(corvane_include_root target)
    set(scope PUBLIC)
    if(ARGN STREQUAL "INTERFACE")
        set(scope INTERFACE)
    endif()
    file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(area MATCHES "^client/core(/|$)")
        set(include_root ${PROJECT_SOURCE_DIR}/client/core)
    elseif(area MATCHES "^client(/|$)")
        set(include_root ${PROJECT_SOURCE_DIR}/client)
    else()
        set(include_root ${PROJECT_SOURCE_DIR})
    endif()
    target_include_directories(${target} ${scope} ${include_root})
endfunction()

# corvane_add_library(name SOURCES ...): a static library of one area, with the project's flags.
function(corvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE corvane_build_flags)
    corvane_include_root(${name})
    corvane_speed_up(${name})
endfunction()

# What every test program has: QtTest, the project's flags and include root, and unoptimised
# code with the tests' precompiled header.
function(corvane_test_program_settings program)
    target_link_libraries(${program} PRIVATE Qt6::Test corvane_build_flags)
    target_compile_options(${program} PRIVATE ${CORVANE_TEST_CODE_OPTIONS})
    # Each test source is included by a generated file, which GCC's warning takes for a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
    endif()
    corvane_include_root(${program})
    corvane_use_pch(${program} TEST)
endfunction()

# corvane_add_test(name SOURCES ... LIBS ... [DEFINITIONS ...] [LABELS ...] [TIMEOUT s] [XVFB]
#                   [OWN_MAIN]): a QtTest test registered with CTest under `name`.
# The tests of one folder share one program (tests_<folder>): one moc pass and one link per folder
# instead of per test. Each test source is read after tests/runner/RegisteredTestMain.h, which
# turns QtTest's main macros into a registration under the source's name, and CTest runs each
# test in its own process by that name. A test with a main function of its own (OWN_MAIN) is a
# program of its own. Tests run headless on the offscreen platform; XVFB ones get a private X
# server instead.
# In the checking tree each test gets the sanitizers' options, leak detection included. Qt is
# built without frame pointers, so the leak checker's quick unwinding would cut stacks at Qt's
# first frame, above the frames the suppressions name (Qt Quick keeping pictures to the end).
function(corvane_add_test name)
    cmake_parse_arguments(ARG "XVFB;OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;DEFINITIONS" ${ARGN})
    if(ARG_OWN_MAIN)
        set(program ${name})
        add_executable(${program})
        corvane_test_program_settings(${program})
        set(test_arguments "")
    else()
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
        string(REPLACE "/" "_" folder "${folder}")
        set(program tests_${folder})
        if(NOT TARGET ${program})
            add_executable(${program})
            corvane_test_program_settings(${program})
            target_link_libraries(${program} PRIVATE corvane_test_runner)
            # One source per generated file: the mechanism reads the registration header before
            # each test, and the tests stay separate translation units.
            set_target_properties(${program} PROPERTIES
                UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 1
                UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"tests/runner/RegisteredTestMain.h\"")
        endif()
        set(test_sources ${ARG_SOURCES})
        list(FILTER test_sources INCLUDE REGEX "\\.cpp$")
        list(GET test_sources 0 first_source)
        get_filename_component(test_arguments ${first_source} NAME_WE)
    endif()
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${program} PRIVATE ${ARG_DEFINITIONS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(ARG_XVFB)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh
            $<TARGET_FILE:${program}> ${test_arguments})
        set(platform "xcb")
    else()
        add_test(NAME ${name} COMMAND ${program} ${test_arguments})
        set(platform "offscreen")
    endif()
    set(environment
        "QT_QPA_PLATFORM=${platform}" "QT_QUICK_BACKEND=software"
        "CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(CORVANE_SANITIZE)
        # Full unwinding everywhere: any view may show a picture, and quick unwinding would cut
        # the stacks the suppressions need. Ten frames reach them (the scene graph's frames sit
        # within the first nine) and cost half the time of the default thirty in the view tests.
        set(asan_options
            "detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=10")
        list(APPEND environment "ASAN_OPTIONS=${asan_options}"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "${environment}")
endfunction()
