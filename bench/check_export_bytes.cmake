# Exports the benchmark session with the toolkit's fixed clock and IDs and checks that the file's
# bytes are those the container writer produced before it was made compact (SHA-256 recorded
# then). Run by ctest: -DEXPORT=<omfx_scale_export> -DCLIPS=<n> -DOUT=<file> -DSHA256=<hex>
# [-DEMBED=1]. OUT must be the same absolute path as when the hash was recorded: referenced
# media are named by their path.
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(args "${CLIPS}" "${OUT}")
if(EMBED)
  list(APPEND args --embed)
endif()
execute_process(COMMAND "${EXPORT}" ${args} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the export failed (${result}): ${output}")
endif()
file(SHA256 "${OUT}" actual)
file(REMOVE "${OUT}")
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${CLIPS}-clip export: SHA-256 ${actual}, expected ${SHA256}")
endif()
