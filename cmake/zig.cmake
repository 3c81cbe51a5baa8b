# zig.cmake - cross build with Zig 0.11.0's C and C++ compilers (clang with
# libc++, and the C headers and libraries of each target), for the systems
# no compiler of the host builds for:
#
#   QV_ZIG_TARGET=x86_64-macos        macOS on Intel
#   QV_ZIG_TARGET=aarch64-macos       macOS on Apple silicon
#   QV_ZIG_TARGET=x86_64-linux-musl   Linux with musl, linked statically:
#                                     its programs run on this host as they are
#
# The compilers are the scripts in cmake/zig/, which run the Zig that
# .ci/install-packages --npm .ci/zig installs into build/zig, with its
# caches there (cmake/zig/zig).
set(QV_ZIG_TARGET "" CACHE STRING "Zig's name of the target system")
# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_ZIG_TARGET)

if(QV_ZIG_TARGET MATCHES "^(x86_64|aarch64)-macos")
  set(CMAKE_SYSTEM_NAME Darwin)
  if(CMAKE_MATCH_1 STREQUAL "aarch64")
    set(CMAKE_SYSTEM_PROCESSOR arm64)
  else()
    set(CMAKE_SYSTEM_PROCESSOR x86_64)
  endif()
elseif(QV_ZIG_TARGET MATCHES "^(x86_64|aarch64)-linux-musl$")
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_MATCH_1})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
else()
  message(FATAL_ERROR "zig.cmake: QV_ZIG_TARGET is \"${QV_ZIG_TARGET}\": "
          "x86_64-macos, aarch64-macos or x86_64-linux-musl")
endif()

set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/cc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/c++)
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig/ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/zig/ranlib CACHE FILEPATH "Archive indexer")
set(CMAKE_C_COMPILER_TARGET ${QV_ZIG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${QV_ZIG_TARGET})

# Unoptimised, Zig's compilers trap on undefined behaviour (-fsanitize=
# undefined, trapping, with no run-time library): kept.  But its check of
# calls through function pointers makes C++ code need the C++ runtime's
# type data, and a C program that links the library has no C++ runtime.
set(CMAKE_C_FLAGS_INIT "-fno-sanitize=function")
set(CMAKE_CXX_FLAGS_INIT "-fno-sanitize=function")
