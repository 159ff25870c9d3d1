# Helpers shared by every module's CMakeLists.

# Unity builds compile a module's sources in batches, so each batch parses the shared headers once.
# File-local names must then be unique within a module; a source that cannot be made so is marked
# SKIP_UNITY_BUILD_INCLUSION beside its module.
function(vorla_unity NAME)
    if(VORLA_UNITY)
        set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # GCC takes a source included into a batch for a header and warns about its file-local
        # types used as bases (test fixtures in anonymous namespaces); in a batch that is harmless.
        target_compile_options(${NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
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
    vorla_unity(${NAME})
    if(ARG_LIBS)
        target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# vorla_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program under bench/.
function(vorla_bench NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
