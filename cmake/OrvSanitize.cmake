# ORV_SANITIZE=address,undefined builds every target with those sanitizers
# (-fsanitize=...). Only for the build machine's own build: the Windows cross
# build is not passed it.
set(ORV_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them (e.g. address,undefined)")
if(ORV_SANITIZE)
  if(NOT ORV_SANITIZE MATCHES "^[a-z,-]+$")
    message(FATAL_ERROR "ORV_SANITIZE is a comma-separated list of sanitizers, such as address,undefined; got '${ORV_SANITIZE}'")
  endif()
  add_compile_options(-fsanitize=${ORV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ORV_SANITIZE})
endif()
