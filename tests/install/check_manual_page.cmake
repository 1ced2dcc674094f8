# Renders the manual page as man does on an 80-column terminal and fails on any warning of the
# formatter, such as an unknown macro or a line that cannot be set.
# cmake -DPAGE=<jotfeed.1> -P check_manual_page.cmake
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is not installed (scripts/install-deps installs man-db)")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 LC_ALL=C.UTF-8
                        "${MAN}" --warnings -l "${PAGE}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
if(failed OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE} (status ${failed}):\n${warnings}")
endif()
if(NOT rendered MATCHES "jotfeed - convert a diary dump")
  message(FATAL_ERROR "the rendered page lacks its NAME line:\n${rendered}")
endif()
