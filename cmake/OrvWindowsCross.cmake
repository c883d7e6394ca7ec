# Dependencies of the Windows cross build, which covers the store and the
# layers below it. Data protection is the system's own there, so libsodium
# is not needed.

# nlohmann-json is header-only: its headers are taken from the host, through
# a folder that holds nothing else, since the host's /usr/include would hide
# the target's C library headers.
find_path(ORV_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(orv_json_headers ${CMAKE_BINARY_DIR}/orv-json-include)
file(MAKE_DIRECTORY ${orv_json_headers})
if(NOT EXISTS ${orv_json_headers}/nlohmann)
  file(CREATE_LINK ${ORV_JSON_INCLUDE_DIR}/nlohmann ${orv_json_headers}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${orv_json_headers})

if(ORV_BUILD_TESTS)
  # GoogleTest from the sources Debian ships, built for the target.
  set(ORV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ORV_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # (It defines GTest::gtest and GTest::gtest_main itself.)
  # The test executables cannot run on the build machine: list their tests
  # only when CTest runs them (under Wine), never after linking.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# What the Windows build holds.
set(ORV_AREAS
  base
  platform
  framework/ipc
  src/store)
if(ORV_BUILD_TESTS)
  list(APPEND ORV_AREAS tests/store tests/windows)
endif()
