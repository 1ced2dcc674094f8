# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers. The posix thread model is
# named on purpose: the default win32 model's libstdc++ lacks std::mutex, which GoogleTest needs.
# Programs link statically, so an exe needs only the system's own DLLs, and run under wine
# wherever the build or CTest starts one (test discovery included).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(JOTFEED_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JOTFEED_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JOTFEED_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${JOTFEED_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${JOTFEED_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${JOTFEED_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")
set(PKG_CONFIG_EXECUTABLE ${JOTFEED_MINGW_TRIPLET}-pkg-config CACHE FILEPATH "")

# Libraries and headers come from the MinGW tree and from the prefixes given in
# CMAKE_PREFIX_PATH (the codecs built for Windows); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${JOTFEED_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
