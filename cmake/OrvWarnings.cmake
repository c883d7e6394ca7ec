# Strict warnings for the project's own targets; third-party headers are
# included as system headers so they do not trip -Werror. Warnings are
# errors only with ORV_WERROR (scripts/test and CI turn it on), so that a
# newer compiler's new warnings do not stop a packager's build.
option(ORV_WERROR "Treat the project's own warnings as errors" OFF)

set(orv_warning_flags -Wall -Wextra)
# GCC 12 at -O3 warns of overlapping copies inside libstdc++'s own
# `"text" + std::string` (GCC bugs 105329 and 105651), in code that has none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND orv_warning_flags -Wno-restrict)
endif()

function(orv_strict target)
  target_compile_options(${target} PRIVATE ${orv_warning_flags} $<$<BOOL:${ORV_WERROR}>:-Werror>)
endfunction()
