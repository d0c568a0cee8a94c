# Compiler warnings. OMFX_WERROR makes them errors: CI, the presets and the scripts turn it on,
# so no warning gets in. A plain build leaves it off: a false positive of a compiler version or
# optimisation level CI does not build with must not stop a user's build.
option(OMFX_WERROR "Treat compiler warnings as errors (on in CI, the presets and scripts/)" OFF)
add_compile_options(-Wall -Wextra)
if(OMFX_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # offsetof on the host's progress object (a class with virtual functions) is deliberate.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-invalid-offsetof>)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-invalid-offsetof>)
endif()
