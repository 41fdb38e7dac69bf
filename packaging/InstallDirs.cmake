# The install layout, included by every directory that installs something:
# GNUInstallDirs, with the documentation under the package's own name (as
# Debian places it) rather than the CMake project's.
set(CMAKE_INSTALL_DOCDIR "share/doc/tuneyard-setup" CACHE PATH "Documentation root (DOCDIR)")
include(GNUInstallDirs)

# A man page goes in gzipped, as Debian wants it; the copy is made at build
# time (gzip -n: no name or time stamp, so the bytes depend only on the page).
find_program(TUNEYARD_GZIP gzip REQUIRED)

# tuneyard_install_man_page(<target> <page source, e.g. foo.1>)
function(tuneyard_install_man_page target page)
  get_filename_component(page ${page} ABSOLUTE)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(gzipped ${PROJECT_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND ${TUNEYARD_GZIP} -n -9 -c ${page} > ${gzipped}
                     DEPENDS ${page}
                     COMMENT "Compressing the man page ${name}")
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# tuneyard_install_program(<target> <installed name>)
# Installs the built program under another name (the build tree keeps its
# own), stripped when the install strips (cmake --install --strip, CPack).
function(tuneyard_install_program target name)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
  if(CMAKE_STRIP)
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "\${CMAKE_INSTALL_PREFIX}"
               OUTPUT_VARIABLE bindir)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment \"\$ENV{DESTDIR}${bindir}/${name}\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endif()
endfunction()

# The documentation beside the README: the pages and pictures it links to,
# under docs/ as in the source tree, so its links hold where it is installed.
file(GLOB TUNEYARD_DOC_PAGES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
