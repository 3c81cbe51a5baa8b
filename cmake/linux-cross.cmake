# linux-cross.cmake - cross build for another architecture of Linux with
# Debian's GNU cross compilers and their C libraries (glibc), every
# executable linked statically, so that it needs no library of its own
# architecture on the host:
#
#   QV_GNU_TARGET=i686-linux-gnu      32-bit x86 (Debian's i386)
#   QV_GNU_TARGET=aarch64-linux-gnu   64-bit Arm (Debian's arm64)
#   QV_GNU_TARGET=arm-linux-gnueabihf 32-bit Arm, hard float (Debian's armhf)
#   QV_GNU_TARGET=powerpc64le-linux-gnu  64-bit POWER, little-endian (ppc64el)
#   QV_GNU_TARGET=s390x-linux-gnu     64-bit IBM Z, big-endian (s390x)
#   QV_GNU_TARGET=riscv64-linux-gnu   64-bit RISC-V (riscv64)
#
# The programs run on this host through qemu-user, which the kernel starts
# for them once its interpreters are registered (.ci/binfmt), so that the
# tests' own child processes run too.
set(QV_GNU_TARGET "" CACHE STRING "GNU triple of the target system")
# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_GNU_TARGET)

# Each triple, and the processor CMake names for it.
set(qv_processors
  i686-linux-gnu=i686
  aarch64-linux-gnu=aarch64
  arm-linux-gnueabihf=armv7l
  powerpc64le-linux-gnu=ppc64le
  s390x-linux-gnu=s390x
  riscv64-linux-gnu=riscv64)
set(CMAKE_SYSTEM_PROCESSOR "")
foreach(pair IN LISTS qv_processors)
  if(pair MATCHES "^${QV_GNU_TARGET}=(.*)$")
    set(CMAKE_SYSTEM_PROCESSOR "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(QV_GNU_TARGET STREQUAL "" OR CMAKE_SYSTEM_PROCESSOR STREQUAL "")
  string(REGEX REPLACE "=[^;]*" "" triples "${qv_processors}")
  string(REPLACE ";" ", " triples "${triples}")
  message(FATAL_ERROR "linux-cross.cmake: QV_GNU_TARGET is \"${QV_GNU_TARGET}\", not one of ${triples}")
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
