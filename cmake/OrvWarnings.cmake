# Strict warnings for the project's own targets; third-party headers are
# included as system headers so they do not trip -Werror.
function(orv_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
