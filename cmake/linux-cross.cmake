# linux-cross.cmake - cross build for another architecture of Linux with
# Debian's GNU cross compilers and their C libraries (glibc), every
# executable linked statically, so that it needs no library of its own
# architecture on the host:
#
#   QV_GNU_TARGET=i686-linux-gnu      32-bit x86 (Debian's i386)
#   QV_GNU_TARGET=aarch64-linux-gnu   64-bit Arm (Debian's arm64)
#
# The programs run on this host through qemu-user, which the kernel starts
# for them once its interpreters are registered (.ci/binfmt), so that the
# tests' own child processes run too.
set(QV_GNU_TARGET "" CACHE STRING "GNU triple of the target system")
# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_GNU_TARGET)

if(QV_GNU_TARGET STREQUAL "i686-linux-gnu")
  set(CMAKE_SYSTEM_PROCESSOR i686)
elseif(QV_GNU_TARGET STREQUAL "aarch64-linux-gnu")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
else()
  message(FATAL_ERROR "linux-cross.cmake: QV_GNU_TARGET is \"${QV_GNU_TARGET}\": "
          "i686-linux-gnu or aarch64-linux-gnu")
endif()
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QV_GNU_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${QV_GNU_TARGET}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${QV_GNU_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
