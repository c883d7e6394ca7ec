# The code is C++23 with std::expected (GCC 12's libstdc++ or newer). Say so
# at configure time, before any target, instead of failing on every file.
include(CheckCXXSourceCompiles)
set(orv_expected_probe "
#include <expected>
#include <string>
std::expected<int, std::string> half(int v) { if (v % 2) return std::unexpected(std::string(\"odd\")); return v / 2; }
int main() { return half(4).value() == 2 && !half(3).has_value() ? 0 : 1; }
")
check_cxx_source_compiles("${orv_expected_probe}" ORV_HAS_STD_EXPECTED)
if(NOT ORV_HAS_STD_EXPECTED)
  message(FATAL_ERROR
    "Orvinel needs a C++23 compiler and standard library with std::expected, such as GCC 12 or newer; "
    "${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}) does not compile it. "
    "Choose another compiler with -DCMAKE_CXX_COMPILER=g++-12 (in a new build folder).")
endif()
