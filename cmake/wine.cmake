# wine.cmake - Windows executables built on another host run under Wine:
# the test listing at build time, every test CTest starts (the suite, the
# fuzz replays, any program of the build named by its target) and any other
# target CMake runs.  Each target made after this file is included gets the
# emulator; the top-level CMakeLists.txt includes it, before its first
# target, when it builds the tests of a Windows cross build.
#
# They run in a Wine prefix of the build's own, so that no user's Wine
# setup takes part, and without Wine's diagnostics on standard error.
find_program(QV_WINE wine REQUIRED)
find_program(QV_WINESERVER wineserver REQUIRED)
set(QV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix in which the Windows executables run")

# Wine starts without address-space randomisation where the system allows
# it (QV_WINE_LAUNCHER; the processes it starts inherit that).  Debian's
# wine64 has no preloader: it is a program at a fixed address (0x7d000000)
# whose heap the kernel places at random up to 1 GiB above it, and now
# and then (at most one start in two thousand) the heap covers 0x7ffe0000,
# the page every Windows process must have there.  Wine then ends at once
# with status 1 and no output ("failed to map the shared user data", an
# error that WINEDEBUG=-all hides).  Without randomisation the heap stays
# right after the program (docs/platforms.md, Wine and address-space
# randomisation).
set(QV_WINE_LAUNCHER "")
execute_process(COMMAND setarch x86_64 -R true RESULT_VARIABLE QV_SETARCH_RESULT
                OUTPUT_QUIET ERROR_QUIET)
if(QV_SETARCH_RESULT EQUAL 0)
  set(QV_WINE_LAUNCHER setarch x86_64 -R)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${QV_WINEPREFIX} WINEDEBUG=-all
    ${QV_WINE_LAUNCHER} ${QV_WINE})
