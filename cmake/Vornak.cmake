# Helpers shared by the folders: one test program per folder of tests, found by glob so that
# adding a test file needs no edit here.

# vornak_add_tests(NAME <name> DIR <dir> LIBS <libs...> [LABELS <labels...>] [ENV <k=v...>])
function(vornak_add_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS;LABELS;ENV" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${T_NAME} ${_srcs})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VORNAK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    VORNAK_BIN_DIR="${VORNAK_BIN_DIR}"
    VORNAK_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests")
  gtest_discover_tests(${T_NAME}
    EXTRA_ARGS --gtest_shuffle
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${T_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vornak_add_sources(<target> <dir>): every .cpp of a source folder.
function(vornak_glob_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# vornak_core_library(<folder> [PUBLIC <folders...>] [PRIVATE <folders...>]): one folder of the core as
# the library vornak_<folder>, linking the libraries of the folders it may use (PUBLIC: its headers
# include theirs). tools/check_layers.sh holds the same edges as its table and fails when these differ.
function(vornak_core_library folder)
  cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE" ${ARGN})
  vornak_glob_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  add_library(vornak_${folder} STATIC ${_srcs})
  target_include_directories(vornak_${folder} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  list(TRANSFORM L_PUBLIC PREPEND vornak_)
  list(TRANSFORM L_PRIVATE PREPEND vornak_)
  target_link_libraries(vornak_${folder} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()
