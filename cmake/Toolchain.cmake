# Shared compile settings for the hosted targets and the freestanding DOS check
# of the portable cores.

set(TUNEYARD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wnon-virtual-dtor -Werror)

option(TUNEYARD_SANITIZE "Build hosted targets with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TUNEYARD_TSAN "Build hosted targets with ThreadSanitizer" OFF)
option(TUNEYARD_FUZZ "Build only the libFuzzer targets and what they link (clang)" OFF)

# Flags of the 16-bit real-mode build: no runtime library, no exceptions, no
# RTTI, no floating point (any float use becomes a link error on DOS).
# The g++-only ones are dropped from the compile database clang tooling reads.
set(TUNEYARD_DOS_GCC_ONLY_FLAGS -fno-tree-loop-distribute-patterns --param=min-pagesize=0)
set(TUNEYARD_DOS_FLAGS
    -m16 -march=i386 -Os -std=c++17 -ffreestanding -fno-exceptions -fno-rtti
    -fno-pic -fno-pie -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-stack-protector -fcf-protection=none -fno-threadsafe-statics
    -mgeneral-regs-only -ffunction-sections -fdata-sections
    ${TUNEYARD_DOS_GCC_ONLY_FLAGS})

# The DOS part (the freestanding check of the cores, SETUP.COM, NOTICE.EXE
# and their DOSBox tests) needs a g++ that takes the flags above and GNU
# binutils that assemble and link i386 code. It is on by default only where
# both are found to work; -DTUNEYARD_DOS=ON insists on it, OFF leaves it out.
function(tuneyard_dos_support result reason)
  set(${result} OFF PARENT_SCOPE)
  if(TUNEYARD_FUZZ)
    set(${reason} "the fuzz build has no DOS part" PARENT_SCOPE)
    return()
  endif()
  include(CheckCXXSourceCompiles)
  include(CMakePushCheckState)
  cmake_push_check_state(RESET)
  list(JOIN TUNEYARD_DOS_FLAGS " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles("int tuneyard_dos_probe(int x) { return x * 3; }" TUNEYARD_DOS_FLAGS_WORK)
  cmake_pop_check_state()
  if(NOT TUNEYARD_DOS_FLAGS_WORK)
    set(${reason} "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER} does not take the 16-bit freestanding flags" PARENT_SCOPE)
    return()
  endif()
  find_program(TUNEYARD_DOS_AS as)
  find_program(TUNEYARD_DOS_LD ld)
  find_program(TUNEYARD_DOS_OBJCOPY objcopy)
  foreach(tool TUNEYARD_DOS_AS TUNEYARD_DOS_LD TUNEYARD_DOS_OBJCOPY)
    if(NOT ${tool})
      set(${reason} "${tool} (GNU binutils) not found" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(NOT DEFINED CACHE{TUNEYARD_DOS_BINUTILS_WORK})
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/tuneyard_dos_probe)
    file(MAKE_DIRECTORY ${probe})
    file(WRITE ${probe}/probe.s ".code16\n.globl _start\n_start:\n  ret\n")
    execute_process(COMMAND ${TUNEYARD_DOS_AS} --32 -o ${probe}/probe.o ${probe}/probe.s
                    RESULT_VARIABLE as_result OUTPUT_QUIET ERROR_QUIET)
    set(work OFF)
    if(as_result EQUAL 0)
      execute_process(COMMAND ${TUNEYARD_DOS_LD} -m elf_i386 -nostdlib -o ${probe}/probe.elf ${probe}/probe.o
                      RESULT_VARIABLE ld_result OUTPUT_QUIET ERROR_QUIET)
      if(ld_result EQUAL 0)
        set(work ON)
      endif()
    endif()
    set(TUNEYARD_DOS_BINUTILS_WORK ${work} CACHE INTERNAL "as --32 and ld -m elf_i386 work")
  endif()
  if(NOT TUNEYARD_DOS_BINUTILS_WORK)
    set(${reason} "${TUNEYARD_DOS_AS} --32 or ${TUNEYARD_DOS_LD} -m elf_i386 cannot build i386 code" PARENT_SCOPE)
    return()
  endif()
  set(${result} ON PARENT_SCOPE)
endfunction()

if(DEFINED TUNEYARD_DOS AND NOT TUNEYARD_DOS)
  set(TUNEYARD_DOS OFF CACHE BOOL "Build the DOS programs, their tests and the freestanding check of the cores")
else()
  tuneyard_dos_support(tuneyard_dos_supported tuneyard_dos_reason)
  if(DEFINED TUNEYARD_DOS AND NOT tuneyard_dos_supported)
    message(FATAL_ERROR "TUNEYARD_DOS is ON, but ${tuneyard_dos_reason}")
  endif()
  option(TUNEYARD_DOS "Build the DOS programs, their tests and the freestanding check of the cores"
         ${tuneyard_dos_supported})
  if(NOT TUNEYARD_DOS)
    message(STATUS "TuneYard: DOS part off: ${tuneyard_dos_reason}")
  endif()
endif()

# The hardening Debian builds its own packages with, in the optimised builds
# without sanitizers: checked string and memory calls (the -U first, as some
# compilers define it already), a stack protector, relocations read-only and
# bound at start.
#
# In the same builds a program that must start at once links the C and C++
# runtimes in (TUNEYARD_STATIC_LINK): mapping and relocating libc and
# libstdc++ cost more CPU than everything setup does before its first menu.
# static-pie keeps the address randomisation. Sanitizer builds link as
# usual: their runtimes are shared libraries.
set(TUNEYARD_HARDENING_COMPILE)
set(TUNEYARD_HARDENING_LINK)
set(TUNEYARD_STATIC_LINK)
if(NOT TUNEYARD_SANITIZE AND NOT TUNEYARD_TSAN AND NOT TUNEYARD_FUZZ)
  set(TUNEYARD_HARDENING_COMPILE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  set(TUNEYARD_HARDENING_LINK LINKER:-z,relro LINKER:-z,now)
  set(TUNEYARD_STATIC_LINK -static-pie)
endif()

# A hosted library or program of the project: warnings as errors, sanitizers
# when asked for, otherwise hardened.
function(tuneyard_hosted target)
  target_compile_options(${target} PRIVATE ${TUNEYARD_WARNINGS} ${TUNEYARD_HARDENING_COMPILE})
  target_link_options(${target} PRIVATE ${TUNEYARD_HARDENING_LINK})
  target_compile_features(${target} PUBLIC cxx_std_17)
  if(TUNEYARD_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TUNEYARD_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(TUNEYARD_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# An object library of 16-bit freestanding DOS code, without sanitizers,
# never linked into a hosted target; nothing without the DOS part. A core's
# sources built so in every such build make a heap allocation, an exception,
# iostream or a float in a core break the build at once.
function(tuneyard_dos_library target)
  if(NOT TUNEYARD_DOS)
    return()
  endif()
  add_library(${target} OBJECT ${ARGN})
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF
                                             POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE ${TUNEYARD_DOS_FLAGS} ${TUNEYARD_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}
                             SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/platform/dos/include)
endfunction()

if(TUNEYARD_DOS)
  include(${CMAKE_CURRENT_LIST_DIR}/DosProgram.cmake)
endif()
