# mingw-w64.cmake - cross build of Windows executables with MinGW-w64, run
# under Wine.
#
# The -posix compilers give the C++ library its threads (GoogleTest needs
# std::mutex); everything is linked statically so that an executable runs
# without the compiler's DLLs beside it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLE}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables (test discovery at build time, CTest) run through Wine, in a
# prefix of the build's own so that no user's Wine setup takes part, and
# without Wine's diagnostics on standard error.
set(QV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix in which the Windows executables run")
#
# Wine starts without address-space randomisation where the system allows
# it (QV_WINE_LAUNCHER; the processes it starts inherit that).  Debian's
# wine64 has no preloader: it is a program at a fixed address (0x7d000000)
# whose heap the kernel places at random up to 1 GiB above it, and now
# and then (at most one start in two thousand) the heap covers 0x7ffe0000,
# the page every Windows process must have there.  Wine then ends at once with status 1
# and no output ("failed to map the shared user data", an error that
# WINEDEBUG=-all hides).  Without randomisation the heap stays right after
# the program (README, Windows).
set(QV_WINE_LAUNCHER "")
execute_process(COMMAND setarch x86_64 -R true RESULT_VARIABLE QV_SETARCH_RESULT
                OUTPUT_QUIET ERROR_QUIET)
if(QV_SETARCH_RESULT EQUAL 0)
  set(QV_WINE_LAUNCHER setarch x86_64 -R)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${QV_WINEPREFIX} WINEDEBUG=-all
    ${QV_WINE_LAUNCHER} wine)
