# Building DOS executables from 16-bit freestanding objects: no DOS compiler,
# only the host's g++ -m16, as --32, ld and objcopy. The executables land in
# ${PROJECT_BINARY_DIR}/dos, each beside its ELF (for nm and objdump -m i8086)
# and its link map.

# Included only when TUNEYARD_DOS is on, which Toolchain.cmake turns on only
# after it has found these to work.
find_program(TUNEYARD_DOS_AS as REQUIRED)
find_program(TUNEYARD_DOS_LD ld REQUIRED)
find_program(TUNEYARD_DOS_OBJCOPY objcopy REQUIRED)

set(TUNEYARD_DOS_OUTPUT_DIR ${PROJECT_BINARY_DIR}/dos)

# tuneyard_dos_program(<name>
#     OUTPUT <file name of the executable, e.g. SETUP.COM>
#     START_STUB <.s file, entered first>
#     LINKER_SCRIPT <.ld file, lays out the executable and checks its size>
#     [ASSEMBLY <.s files>...]            # further .code16 stubs (as --32)
#     [OBJECT_LIBRARIES <targets>...]     # made with tuneyard_dos_library
#     [LINKER_SYMBOLS <name=value>...])   # --defsym for the linker script
# Links everything with ld -m elf_i386 --gc-sections into <name>.elf and
# <name>.map, then objcopy -O binary gives the executable.
function(tuneyard_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 DOS "" "OUTPUT;START_STUB;LINKER_SCRIPT"
                        "ASSEMBLY;OBJECT_LIBRARIES;LINKER_SYMBOLS")
  foreach(required OUTPUT START_STUB LINKER_SCRIPT)
    if(NOT DOS_${required})
      message(FATAL_ERROR "tuneyard_dos_program(${name}): ${required} is missing")
    endif()
  endforeach()

  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.dos)
  set(assembled)
  foreach(source ${DOS_START_STUB} ${DOS_ASSEMBLY})
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(stem ${source} NAME_WE)
    set(object ${work}/${stem}.o)
    add_custom_command(OUTPUT ${object}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
                       COMMAND ${TUNEYARD_DOS_AS} --32 -o ${object} ${source}
                       DEPENDS ${source}
                       COMMENT "Assembling ${stem}.s for DOS" VERBATIM)
    list(APPEND assembled ${object})
  endforeach()

  set(compiled)
  foreach(library ${DOS_OBJECT_LIBRARIES})
    list(APPEND compiled $<TARGET_OBJECTS:${library}>)
  endforeach()

  set(symbols)
  foreach(symbol ${DOS_LINKER_SYMBOLS})
    list(APPEND symbols --defsym=${symbol})
  endforeach()

  get_filename_component(script ${DOS_LINKER_SCRIPT} ABSOLUTE)
  set(elf ${TUNEYARD_DOS_OUTPUT_DIR}/${name}.elf)
  set(map ${TUNEYARD_DOS_OUTPUT_DIR}/${name}.map)
  set(executable ${TUNEYARD_DOS_OUTPUT_DIR}/${DOS_OUTPUT})
  add_custom_command(
    OUTPUT ${executable} ${elf} ${map}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TUNEYARD_DOS_OUTPUT_DIR}
    COMMAND ${TUNEYARD_DOS_LD} -m elf_i386 -nostdlib --gc-sections -z noexecstack --no-warn-rwx-segments
            -T ${script} ${symbols}
            -Map=${map} -o ${elf} ${assembled} ${compiled}
    COMMAND ${TUNEYARD_DOS_OBJCOPY} -O binary ${elf} ${executable}
    DEPENDS ${assembled} ${compiled} ${DOS_OBJECT_LIBRARIES} ${script}
    COMMENT "Linking ${DOS_OUTPUT}" VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_target(${name} ALL DEPENDS ${executable})
  set_target_properties(${name} PROPERTIES DOS_EXECUTABLE ${executable} DOS_ELF ${elf} DOS_MAP ${map})
endfunction()
