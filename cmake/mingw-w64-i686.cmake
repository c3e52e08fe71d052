# Cross-build for 32-bit Windows with Debian's MinGW-w64 (the exe that is shipped: it runs on 32-
# and 64-bit Windows).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUENLOR_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)
