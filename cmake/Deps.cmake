# Third-party libraries, all from Debian's packages (see scripts/setup.sh).
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto SSL)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(RapidJSON CONFIG REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
add_library(hc::minizip ALIAS PkgConfig::MINIZIP)

find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY NAMES chipmunk REQUIRED)
add_library(hc::chipmunk UNKNOWN IMPORTED)
set_target_properties(hc::chipmunk PROPERTIES
  IMPORTED_LOCATION "${CHIPMUNK_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${CHIPMUNK_INCLUDE_DIR}")

add_library(hc::rapidjson INTERFACE IMPORTED)
if(TARGET RapidJSON::RapidJSON)
  target_link_libraries(hc::rapidjson INTERFACE RapidJSON::RapidJSON)
else()
  target_include_directories(hc::rapidjson INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
endif()

# Debian builds cpp-httplib as a shared library; its pkg-config flags select the same optional
# features (TLS, compression) the library was built with, so the header's classes match it.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(hc::httplib INTERFACE IMPORTED)
target_link_libraries(hc::httplib INTERFACE PkgConfig::HTTPLIB OpenSSL::Crypto Threads::Threads)

add_library(hc::beast INTERFACE IMPORTED)
target_link_libraries(hc::beast INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(hc::beast INTERFACE BOOST_BEAST_USE_STD_STRING_VIEW)

if(HC_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(HC_BENCH)
  find_package(benchmark REQUIRED)
endif()
