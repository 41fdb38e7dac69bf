# What the programs' own directories do not install (the README and its
# pages, the DOS executables, the package's copyright and changelog), and the
# Debian package.
#
# The package is made by CPack rather than from a debian/ directory: this
# build already knows every installed file and the version, and a debian/
# directory would repeat the install rules in a second place.
if(TUNEYARD_FUZZ)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
list(TRANSFORM TUNEYARD_DOC_PAGES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE doc_pages)
install(FILES ${doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The DOS executables, when this build makes them.
foreach(dos_program setup_com notice_exe)
  if(TARGET ${dos_program})
    get_target_property(executable ${dos_program} DOS_EXECUTABLE)
    install(FILES ${executable} DESTINATION ${CMAKE_INSTALL_DATADIR}/tuneyard/dos)
  endif()
endforeach()

# Debian wants a copyright file and a gzipped changelog beside the README.
set(TUNEYARD_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${TUNEYARD_CHANGELOG_GZ}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
                   COMMAND ${TUNEYARD_GZIP} -n -9 -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${TUNEYARD_CHANGELOG_GZ}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
                   COMMENT "Compressing the package changelog")
add_custom_target(package_changelog ALL DEPENDS ${TUNEYARD_CHANGELOG_GZ})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${TUNEYARD_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(TUNEYARD_PACKAGE_MAINTAINER "TuneYard Setup maintainers <maintainers@tuneyard.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tuneyard-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TuneYard")
set(CPACK_PACKAGE_CONTACT ${TUNEYARD_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor and notice screen of the TuneYard shell")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TUNEYARD_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The first line of the Description field is the summary above; this is the
# rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tuneyard-setup edits TUNEYARD.CFG, the binary configuration file of the
TuneYard module-music shell (player, directories, sampling rates, sound
hardware), in an 80x25 colour text menu in a terminal. tuneyard-notice
shows the shell's 320x200 notice picture in an SDL2 window, pulsing its
palette on every timer tick until a key is pressed. The DOS programs
SETUP.COM and NOTICE.EXE are included for use on a PC or in DOSBox.")
# dpkg-shlibdeps finds the libraries notice links (SDL2, libc, libstdc++);
# setup has the runtimes linked in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
