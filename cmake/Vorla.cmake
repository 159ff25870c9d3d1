# Helpers shared by every module's CMakeLists.

# Shared precompiled headers (clang presets only; under GCC the precompiled header changes what its
# array-bounds check sees, so the GCC presets compile without one). The standard library headers the
# engine reads nearly everywhere are parsed once for every engine module, fuzz replay program and
# tool, and once with the benchmark library for the benchmark programs, instead of once per object.
# A precompiled header must see the flags of the objects that read it: the engine's carries the
# preset's, the benchmarks' their -O0 under the sanitizers.
set(VORLA_SHARED_STD_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <limits> <map> <memory> <mutex> <new> <set> <string> <string_view> <type_traits> <utility> <vector>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(VORLA_SHARED_PCH ON)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/VorlaSharedPch/Anchor.cpp
        CONTENT "// Compiles a shared precompiled header.\n")
    add_library(VorlaEnginePch OBJECT ${CMAKE_BINARY_DIR}/VorlaSharedPch/Anchor.cpp)
    target_precompile_headers(VorlaEnginePch PUBLIC ${VORLA_SHARED_STD_HEADERS})
else()
    set(VORLA_SHARED_PCH OFF)
endif()

# vorla_use_shared_pch(NAME PCH): NAME's objects read PCH's precompiled header, unless NAME has a
# precompiled header of its own or compile options of its own (target features, optimisation level),
# which the header was not built with; sources with options of their own compile without it. Call it
# at the end of the folder (deferred), when every property is set.
function(vorla_use_shared_pch NAME PCH)
    if(NOT VORLA_SHARED_PCH)
        return()
    endif()
    get_target_property(own ${NAME} PRECOMPILE_HEADERS)
    get_target_property(reused ${NAME} PRECOMPILE_HEADERS_REUSE_FROM)
    # GCC's warning switch of the batches does not reach a clang compile.
    foreach(target ${NAME} ${PCH})
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(NOT options)
            set(options "")
        endif()
        list(FILTER options EXCLUDE REGEX "subobject-linkage")
        set(options_${target} "${options}")
    endforeach()
    if(own OR reused OR NOT "${options_${NAME}}" STREQUAL "${options_${PCH}}")
        return()
    endif()
    target_precompile_headers(${NAME} REUSE_FROM ${PCH})
    get_target_property(sources ${NAME} SOURCES)
    get_target_property(sourceDir ${NAME} SOURCE_DIR)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} OUTPUT_VARIABLE path)
        foreach(property COMPILE_OPTIONS COMPILE_FLAGS)
            get_source_file_property(value ${path} ${property})
            if(value)
                set_source_files_properties(${path} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endforeach()
endfunction()

# Batched compilation: a module's C++ sources compile in batches of eight, one generated source
# including each batch, so the shared headers are parsed once per batch rather than once per file.
# File-local names must then be unique within a module. A source that cannot be made so is marked
# beside its module with the source property VORLA_OWN_OBJECT, and a whole target with the target
# property VORLA_NO_BATCHES; sources with their own compile options or definitions compile alone.
# The batching runs at the end of the module's folder, so properties set after the target count.
function(vorla_batch_sources NAME)
    if(VORLA_BATCH_SOURCES)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL vorla_write_batches ${NAME})")
        # GCC takes a source included into a batch for a header and warns about its file-local
        # types used as bases (test fixtures in anonymous namespaces); in a batch that is harmless.
        target_compile_options(${NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

function(vorla_write_batches NAME)
    vorla_use_shared_pch(${NAME} VorlaEnginePch)
    get_target_property(noBatches ${NAME} VORLA_NO_BATCHES)
    if(noBatches)
        return()
    endif()
    get_target_property(sources ${NAME} SOURCES)
    get_target_property(sourceDir ${NAME} SOURCE_DIR)
    # The batches come first and the sources compiled alone after them, which also fixes the order in
    # which a test executable registers its tests.
    set(batches "")
    set(kept "")
    set(batch "")
    set(batchCount 0)
    set(inBatch 0)
    set(batchFolder ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.batches)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} OUTPUT_VARIABLE path)
        set(alone FALSE)
        if(NOT path MATCHES "\\.cpp$")
            set(alone TRUE)
        else()
            foreach(property VORLA_OWN_OBJECT COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                    INCLUDE_DIRECTORIES)
                get_source_file_property(value ${path} ${property})
                if(value)
                    set(alone TRUE)
                endif()
            endforeach()
        endif()
        if(alone)
            list(APPEND kept ${source})
            continue()
        endif()
        string(APPEND batch "#include \"${path}\"\n")
        math(EXPR inBatch "${inBatch}+1")
        if(inBatch EQUAL 8)
            file(CONFIGURE OUTPUT ${batchFolder}/batch_${batchCount}.cpp CONTENT "${batch}")
            list(APPEND batches ${batchFolder}/batch_${batchCount}.cpp)
            math(EXPR batchCount "${batchCount}+1")
            set(batch "")
            set(inBatch 0)
        endif()
    endforeach()
    if(NOT batch STREQUAL "")
        file(CONFIGURE OUTPUT ${batchFolder}/batch_${batchCount}.cpp CONTENT "${batch}")
        list(APPEND batches ${batchFolder}/batch_${batchCount}.cpp)
    endif()
    set_property(TARGET ${NAME} PROPERTY SOURCES ${batches} ${kept})
endfunction()

# vorla_module(NAME [OBJECT] SOURCES ... [LIBS ...])
# Declares one engine module. OBJECT modules keep their static registration (classes, messages,
# start-up callbacks) through linking; the others are static libraries.
function(vorla_module NAME)
    cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;LIBS" ${ARGN})
    if(ARG_OBJECT)
        add_library(${NAME} OBJECT ${ARG_SOURCES})
    else()
        add_library(${NAME} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    vorla_batch_sources(${NAME})
    if(ARG_LIBS)
        target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# vorla_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program under bench/.
function(vorla_bench NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    set_property(GLOBAL APPEND PROPERTY VORLA_BENCH_TARGETS ${NAME})
    # Under the sanitizers a benchmark is only built, to keep it compiling; its figures come from the
    # release preset, so it needs no optimisation there.
    if(VORLA_SANITIZE)
        target_compile_options(${NAME} PRIVATE -O0)
    endif()
    if(VORLA_SHARED_PCH)
        if(NOT TARGET VorlaBenchPch)
            add_library(VorlaBenchPch OBJECT ${CMAKE_BINARY_DIR}/VorlaSharedPch/Anchor.cpp)
            target_link_libraries(VorlaBenchPch PRIVATE benchmark::benchmark)
            if(VORLA_SANITIZE)
                target_compile_options(VorlaBenchPch PRIVATE -O0)
            endif()
            target_precompile_headers(VorlaBenchPch PUBLIC <benchmark/benchmark.h> ${VORLA_SHARED_STD_HEADERS})
        endif()
        cmake_language(EVAL CODE "cmake_language(DEFER CALL vorla_use_shared_pch ${NAME} VorlaBenchPch)")
    endif()
endfunction()
