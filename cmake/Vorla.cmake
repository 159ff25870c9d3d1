# Helpers shared by every module's CMakeLists.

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
    # Under the sanitizers a benchmark is only built, to keep it compiling; its figures come from the
    # release preset, so it needs no optimisation there.
    if(VORLA_SANITIZE)
        target_compile_options(${NAME} PRIVATE -O0)
    endif()
endfunction()
