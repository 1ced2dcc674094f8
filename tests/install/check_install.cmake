# Installs the built program with DESTDIR into a fresh folder of the build tree and checks that
# exactly the program and its manual page arrive under the prefix, and that both carry the
# project's version.
# cmake -DBUILD_DIR=<build tree> -DVERSION=<project version> -P check_install.cmake
foreach(variable BUILD_DIR VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(destdir "${BUILD_DIR}/install-test")
set(prefix "/opt/jotfeed")
file(REMOVE_RECURSE "${destdir}")
file(MAKE_DIRECTORY "${destdir}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}"
          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES true RELATIVE "${destdir}" "${destdir}/*")
list(SORT installed)
set(expected
  opt opt/jotfeed opt/jotfeed/bin opt/jotfeed/bin/jotfeed
  opt/jotfeed/share opt/jotfeed/share/man opt/jotfeed/share/man/man1
  opt/jotfeed/share/man/man1/jotfeed.1)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  message(FATAL_ERROR "installed tree differs; it holds:\n  ${installed_lines}")
endif()

# Compared in hexadecimal through a file: execute_process and file(READ) into text both turn
# CR LF into LF.
execute_process(COMMAND "${destdir}${prefix}/bin/jotfeed" --version
  RESULT_VARIABLE status OUTPUT_FILE "${destdir}/version.txt")
file(READ "${destdir}/version.txt" version_hex HEX)
string(HEX "jotfeed ${VERSION}\r\n" expected_hex)
if(NOT status EQUAL 0 OR NOT version_hex STREQUAL expected_hex)
  message(FATAL_ERROR "installed jotfeed --version gave status ${status} and the bytes "
                      "${version_hex}, not ${expected_hex}")
endif()

file(READ "${destdir}${prefix}/share/man/man1/jotfeed.1" page)
if(NOT page MATCHES "\n\\.TH JOTFEED 1 \"[^\"\n]*\" \"jotfeed ${VERSION}\"")
  message(FATAL_ERROR "the manual page's title line does not name version ${VERSION}")
endif()
if(page MATCHES "@[A-Za-z_]+@")
  message(FATAL_ERROR "the manual page holds an unreplaced ${CMAKE_MATCH_0}")
endif()

file(REMOVE_RECURSE "${destdir}")
