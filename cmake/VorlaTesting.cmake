# One test executable per module. The standard library and GoogleTest headers are precompiled once
# and reused by every test target.

# Test code needs no optimisation under the sanitizers: it compiles about twice as fast at -O0, and
# the engine code it calls keeps the preset's level. The precompiled header must see the same flags.
function(vorla_test_compile_options TARGET)
    if(VORLA_SANITIZE)
        target_compile_options(${TARGET} PRIVATE -O0)
    endif()
endfunction()

add_library(VorlaTestPch OBJECT ${PROJECT_SOURCE_DIR}/Runtime/Testing/PchAnchor.cpp)
target_link_libraries(VorlaTestPch PUBLIC GTest::gtest GTest::gmock)
vorla_test_compile_options(VorlaTestPch)
target_precompile_headers(VorlaTestPch PUBLIC
    <gtest/gtest.h>
    <gmock/gmock.h>
    <algorithm>
    <atomic>
    <cstdint>
    <cstring>
    <functional>
    <map>
    <memory>
    <string>
    <thread>
    <vector>)
# The test executables of the script-side API and the game (those that link VorlaEngineAPI) read the
# managed runtime's registration headers in nearly every source: under clang they take a second
# precompiled header with those as well (see VORLA_SHARED_PCH).
if(VORLA_SHARED_PCH)
    add_library(VorlaScriptTestPch OBJECT ${PROJECT_SOURCE_DIR}/Runtime/Testing/PchAnchor.cpp)
    target_link_libraries(VorlaScriptTestPch PUBLIC GTest::gtest GTest::gmock)
    target_include_directories(VorlaScriptTestPch PRIVATE ${PROJECT_SOURCE_DIR})
    vorla_test_compile_options(VorlaScriptTestPch)
    get_target_property(headers VorlaTestPch PRECOMPILE_HEADERS)
    target_precompile_headers(VorlaScriptTestPch PUBLIC ${headers}
        ${PROJECT_SOURCE_DIR}/Platform/Managed/ClassBuilder.h
        ${PROJECT_SOURCE_DIR}/Platform/Managed/Collections.h
        ${PROJECT_SOURCE_DIR}/Platform/Managed/Objects.h
        ${PROJECT_SOURCE_DIR}/ScriptAPI/Engine/GameObject.h
        ${PROJECT_SOURCE_DIR}/ScriptAPI/Engine/Transform.h)
endif()

# The engine module each shared set-up step (Runtime/Testing) is built on, as "module:step" pairs.
set(VORLA_TEST_STEP_MODULES
    VorlaCoreFiles:FileSystem
    VorlaBaseClasses:EngineClasses
    VorlaManagers:ManagerTable
    VorlaPersistent:PersistentManager
    VorlaScriptObjects:Scripting
    VorlaGfxDeviceTesting:RecordingGfxDevice)

# The entries that run Mesa are the ones that pin llvmpipe's rasteriser threads (LP_NUM_THREADS in
# their environment). At the end of each folder that registers tests, those entries tell the engine
# that they run on as many cores as llvmpipe runs threads, unless they say otherwise
# ("VORLA_PROCESSORS"), whose job queue then starts one worker fewer than that instead of one for each
# of the machine's other cores, which spin idle beside every other entry. Of CTest's cores they hold
# one unless they say otherwise: at the suite's small surfaces and the sessions' 1280 x 720 alike they
# keep about one core busy (a session given a second core runs about as long and uses little of it),
# and CTest starts an entry holding two only when two are free at once, so on a two-core machine
# those ran one after another at the end of the run with half the machine idle. Under
# ThreadSanitizer, which was not measured so, they still hold one core for each llvmpipe thread, and
# they run without its deadlock detector: Mesa's own threads lock their mutexes in orders the
# detector's bookkeeping does not survive (it stops on an internal CHECK inside pthread_mutex_lock,
# called from swrast_dri.so, when several such entries run side by side), which is no finding of ours.
# Race detection stays on for them, and the detector on for every entry that does not run Mesa.
function(vorla_settle_mesa_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} ENVIRONMENT environment)
        if(NOT environment MATCHES "LP_NUM_THREADS=([0-9]+)")
            continue()
        endif()
        set(threads ${CMAKE_MATCH_1})
        get_test_property(${test} PROCESSORS processors)
        if(NOT processors)
            set(processors ${threads})
            if(VORLA_SANITIZE STREQUAL "thread")
                set_tests_properties(${test} PROPERTIES PROCESSORS ${threads})
            endif()
        endif()
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "VORLA_PROCESSORS=set:${processors}")
        if(VORLA_SANITIZE STREQUAL "thread")
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                "TSAN_OPTIONS=string_append::detect_deadlocks=0")
        endif()
    endforeach()
endfunction()

# The seconds the heavier entries take in a two-core asan run, as their CTest COST. CTest starts the
# entries it may start in descending cost, but a clean clone has no timing history (CTestCostData.txt),
# so without these the longest entries could start last and leave a core idle while they finish.
# Entries not listed count as cheap. Refresh the figures from a two-core run's
# tools/ci-time-report when an entry grows past the short ones here.
set(VORLA_TEST_COSTS
    VorlaGameSceneTests.part4=125 VorlaGameSceneTests.part3=105 VorlaGameSceneTests.part1=99
    VorlaGameSceneTests.part2=98 DataBuilderTests.menus=88 DataBuilderTests.part2=79 DataBuilderTests.scene=71
    DataBuilderTests.scene01=65 DataBuilderTests.scene-aim=52 DataBuilderTests.campaign04-06=51
    DataBuilderTests.scene-depth=48 DataBuilderTests.part1=48 DataBuilderTests.scene-effects=47
    DataBuilderTests.scene-menus=46 DataBuilderTests.scene-grading=45 VorlaGameTests.part2=42
    VorlaGameSceneTests.gl=40 VorlaGameTests.part4=40 VorlaGameTests.part3=39 VorlaGameTests.part1=39
    DataBuilderTests.ending=36 DataBuilderTests.campaign07-09=36 DataBuilderTests.part3=29
    DataBuilderTests.scene12=28 DataBuilderTests.campaign10-12=28 DataBuilderTests.campaign01-03=26
    DataBuilderTests.scene-front=25 DataBuilderTests.editor=24 DataBuilderTests.scene03=19 VorlaGameTests.gl=18
    DataBuilderTests.damaged=16 VorlaGameSceneTests.campaign=14 DataBuilderTests.scene08=13
    DataBuilderTests.netpair=12 DataBuilderTests.scene02=12 DataBuilderTests.scene05=11 DataBuilderTests.scene04=11
    DataBuilderTests.scene-editor=10)

# Gives the entries of the current folder that VORLA_TEST_COSTS lists their COST (run at the end of
# each folder that registers tests, with vorla_settle_mesa_tests).
function(vorla_cost_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(pair IN LISTS VORLA_TEST_COSTS)
        string(REPLACE "=" ";" parts "${pair}")
        list(GET parts 0 test)
        list(GET parts 1 cost)
        if(test IN_LIST tests)
            set_tests_properties(${test} PROPERTIES COST ${cost})
        endif()
    endforeach()
endfunction()

# The memory CTest hands out to the entries that declare some (RESOURCE_GROUPS "memory:N", N in GiB;
# see vorla_test_memory): this machine's memory less 2 GiB for the build tools and the system, written
# for the test presets' resourceSpecFile. Entries that declare none are not held back by it.
cmake_host_system_information(RESULT VORLA_TEST_MEMORY_MIB QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR VORLA_TEST_MEMORY_GIB "${VORLA_TEST_MEMORY_MIB} / 1024 - 2")
if(VORLA_TEST_MEMORY_GIB LESS 1)
    set(VORLA_TEST_MEMORY_GIB 1)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/ctest-resources.json CONTENT [[
{
    "version": {"major": 1, "minor": 0},
    "local": [{"memory": [{"id": "0", "slots": @VORLA_TEST_MEMORY_GIB@}]}]
}
]] @ONLY)

# vorla_test_memory(GIB TEST ...): each entry holds GIB GiB of the machine's memory while it runs (at
# most all there is, so that a small machine still runs it, alone).
function(vorla_test_memory GIB)
    set(need ${GIB})
    if(need GREATER VORLA_TEST_MEMORY_GIB)
        set(need ${VORLA_TEST_MEMORY_GIB})
    endif()
    set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "memory:${need}")
endfunction()

# vorla_test(NAME SOURCES ... LIBS ... [LABELS ...] [FILTERS label=filter ...] [SHARDS N])
# One test executable on the shared test main and test support (Runtime/Testing); it names its
# engine set-up steps with VORLA_TEST_SETUP. Registers the executable with CTest once. Each FILTERS entry "label:gtest-filter" adds a second
# CTest entry that runs only the matching tests under that label, and the main entry excludes them.
# SHARDS N splits the main entry into N entries (NAME.part1 ...) that each run every Nth test
# through GoogleTest's sharding, so a long suite spreads over the cores CTest is given. NAME_TESTS
# holds the main entry's names for the caller's properties; add environment to them with
# set_property(TEST ... APPEND PROPERTY ENVIRONMENT ...), which keeps the shard settings.
function(vorla_test NAME)
    cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS;LABELS;FILTERS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    get_property(settled DIRECTORY PROPERTY VORLA_MESA_TESTS_SETTLED)
    if(NOT settled)
        set_property(DIRECTORY PROPERTY VORLA_MESA_TESTS_SETTLED ON)
        cmake_language(DEFER CALL vorla_settle_mesa_tests)
        cmake_language(DEFER CALL vorla_cost_tests)
    endif()
    # The steps over the modules the executable links are on offer to it. They come first: their
    # objects need the engine libraries after them.
    set(steps "")
    foreach(pair IN LISTS VORLA_TEST_STEP_MODULES)
        string(REPLACE ":" ";" parts "${pair}")
        list(GET parts 0 module)
        list(GET parts 1 step)
        if(module IN_LIST ARG_LIBS)
            list(APPEND steps VorlaTestStep${step})
        endif()
    endforeach()
    # VorlaTestMain needs the core objects; object libraries do not bring them in transitively.
    target_link_libraries(${NAME} PRIVATE ${steps} VorlaTestSupport ${ARG_LIBS} VorlaTestMain VorlaCore GTest::gtest
        GTest::gmock)
    vorla_test_compile_options(${NAME})
    vorla_batch_sources(${NAME})
    if(VORLA_SHARED_PCH AND "VorlaEngineAPI" IN_LIST ARG_LIBS)
        target_precompile_headers(${NAME} REUSE_FROM VorlaScriptTestPch)
    else()
        target_precompile_headers(${NAME} REUSE_FROM VorlaTestPch)
    endif()
    set(excluded "")
    foreach(entry IN LISTS ARG_FILTERS)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 label)
        list(GET parts 1 filter)
        add_test(NAME ${NAME}.${label} COMMAND ${NAME} --gtest_filter=${filter})
        set_tests_properties(${NAME}.${label} PROPERTIES LABELS "${label};${ARG_LABELS}")
        if(excluded)
            set(excluded "${excluded}:${filter}")
        else()
            set(excluded "${filter}")
        endif()
    endforeach()
    set(command ${NAME})
    if(excluded)
        list(APPEND command --gtest_filter=-${excluded})
    endif()
    set(entries "")
    if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(index RANGE ${last})
            math(EXPR part "${index} + 1")
            add_test(NAME ${NAME}.part${part} COMMAND ${command})
            list(APPEND entries ${NAME}.part${part})
            set_tests_properties(${NAME}.part${part} PROPERTIES
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
            if(ARG_LABELS)
                set_tests_properties(${NAME}.part${part} PROPERTIES LABELS "${ARG_LABELS}")
            endif()
        endforeach()
    else()
        add_test(NAME ${NAME} COMMAND ${command})
        list(APPEND entries ${NAME})
        if(ARG_LABELS)
            set_tests_properties(${NAME} PROPERTIES LABELS "${ARG_LABELS}")
        endif()
    endif()
    set(${NAME}_TESTS ${entries} PARENT_SCOPE)
endfunction()

# The game folder the whole test run shares (Runtime/Testing/SharedGameFolder.h): the fixture entry
# GameTestFolder (with the data builder, tools/databuilder) writes it once per run with
# `vorla-build-data --game`; the entries given here wait for it and find it in VORLA_TEST_GAME_FOLDER.
# Call it in the folder that made the entries, after their other ENVIRONMENT settings.
set(VORLA_TEST_GAME_FOLDER ${CMAKE_BINARY_DIR}/test-game-folder)
function(vorla_use_test_game_folder)
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED GameTestFolder)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT VORLA_TEST_GAME_FOLDER=${VORLA_TEST_GAME_FOLDER})
endfunction()
