# Shared compile settings for the hosted targets and the freestanding DOS check
# of the portable cores.

set(TUNEYARD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wnon-virtual-dtor -Werror)

option(TUNEYARD_SANITIZE "Build hosted targets with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TUNEYARD_TSAN "Build hosted targets with ThreadSanitizer" OFF)
option(TUNEYARD_FUZZ "Build only the libFuzzer targets and what they link (clang)" OFF)

# Flags of the 16-bit real-mode build: no runtime library, no exceptions, no
# RTTI, no floating point (any float use becomes a link error on DOS).
set(TUNEYARD_DOS_FLAGS
    -m16 -march=i386 -Os -std=c++17 -ffreestanding -fno-exceptions -fno-rtti
    -fno-pic -fno-pie -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-stack-protector -fcf-protection=none -fno-threadsafe-statics
    -fno-tree-loop-distribute-patterns -mgeneral-regs-only --param=min-pagesize=0
    -ffunction-sections -fdata-sections)

# A hosted library or program of the project: warnings as errors, sanitizers
# when asked for.
function(tuneyard_hosted target)
  target_compile_options(${target} PRIVATE ${TUNEYARD_WARNINGS})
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

# Compiles a core's sources as 16-bit freestanding objects in every build, so
# that a heap allocation, an exception, iostream or a float in a core breaks
# the build at once. The objects are not linked here.
function(tuneyard_dos_check target)
  if(TUNEYARD_FUZZ)  # the fuzz build is clang's, which has no g++ -m16 flags
    return()
  endif()
  add_library(${target} OBJECT ${ARGN})
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF
                                             POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE ${TUNEYARD_DOS_FLAGS} ${TUNEYARD_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}
                             SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/platform/dos/include)
  target_compile_definitions(${target} PRIVATE TUNEYARD_FREESTANDING=1)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/DosProgram.cmake)
