# Shared by the MinGW-w64 toolchain files: Debian's cross compilers of the posix thread model
# (the win32 model of GCC 12 has no std::thread or std::mutex), a static exe for Windows XP SP3 /
# Server 2003 SP2 and later, and no library or pkg-config file of the build machine.
# Expects QUENLOR_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR to be set.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 5.1)

# Named explicitly: the plain names may point at the win32 thread model.
set(CMAKE_C_COMPILER ${QUENLOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLOR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENLOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build machine's unixODBC must never be found.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${QUENLOR_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# UTF-16 Win32 calls, the XP / Server 2003 API level, one exe without DLLs
# beyond Windows' own.
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DNOMINMAX")
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DNOMINMAX")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A program with a wide entry point (wWinMain) links with -municode; the compiler checks and the
# GoogleTest programs keep main.
