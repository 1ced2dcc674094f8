# Builds the Debian package of the build tree into a fresh folder and holds it to lintian's
# errors, warnings and pedantic remarks; checks that its copyright file names the licence and
# that it depends on the line editing and Unicode libraries the program is linked with.
# Prints "SKIPPED:" and passes when the packaging tools are missing (scripts/install-deps
# package installs them).
# cmake -DBUILD_DIR=<build tree> -P check_package.cmake
if(NOT DEFINED BUILD_DIR)
  message(FATAL_ERROR "BUILD_DIR is not set")
endif()
find_program(CPACK cpack)
find_program(LINTIAN lintian)
find_program(SHLIBDEPS dpkg-shlibdeps)
if(NOT LINTIAN OR NOT SHLIBDEPS)
  message("SKIPPED: lintian or dpkg-shlibdeps is not installed")
  return()
endif()

set(out "${BUILD_DIR}/package-test")
file(REMOVE_RECURSE "${out}")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${out}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB deb "${out}/*.deb")
if(failed OR NOT deb)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

execute_process(COMMAND "${LINTIAN}" -E --pedantic --fail-on error,warning,pedantic "${deb}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE tags ERROR_VARIABLE errors)
if(failed OR NOT tags STREQUAL "")
  message(FATAL_ERROR "lintian -E --pedantic (status ${failed}):\n${tags}${errors}")
endif()

execute_process(COMMAND dpkg-deb --field "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(library libedit2 libutf8proc2)
  if(NOT depends MATCHES "(^|, )${library}[ ,]")
    message(FATAL_ERROR "the package does not depend on ${library}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --fsys-tarfile "${deb}" OUTPUT_FILE "${out}/data.tar")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf data.tar ./usr/share/doc/jotfeed/copyright
  WORKING_DIRECTORY "${out}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the package has no usr/share/doc/jotfeed/copyright")
endif()
file(READ "${out}/usr/share/doc/jotfeed/copyright" copyright)
if(NOT copyright MATCHES "\nCopyright: 2026 The jotfeed developers\nLicense: Expat\n"
   OR NOT copyright MATCHES "\nLicense: Expat\n Permission is hereby granted")
  message(FATAL_ERROR "the copyright file does not name the licence:\n${copyright}")
endif()
file(REMOVE_RECURSE "${out}")
