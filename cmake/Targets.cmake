# hc_library(<name> [DEPS <targets>...])
# One static library per source folder; sources are every .cpp in the calling folder.
function(hc_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# hc_test(<name> DIR <folder under tests/> DEPS <targets>...)
# One GoogleTest executable per tests/ folder; every .cpp in it is a part of the executable.
function(hc_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} hc_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    HC_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HC_RES_DIR="${PROJECT_SOURCE_DIR}/res")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=UTC"
    DISCOVERY_TIMEOUT 60)
endfunction()

# hc_executables(DEPS <targets>...)
# Every <name>_main.cpp in the calling folder becomes the executable <name>.
function(hc_executables)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB mains CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_main.cpp)
  foreach(m ${mains})
    get_filename_component(stem ${m} NAME_WE)
    string(REGEX REPLACE "_main$" "" exe ${stem})
    add_executable(${exe} ${m})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  endforeach()
endfunction()
