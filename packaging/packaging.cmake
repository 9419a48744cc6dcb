# The installed program: what `cmake --install` puts under a prefix and what
# the Debian package holds. The program finds its print program and starter
# library relative to its own executable, so an installed tree may be moved.
include(GNUInstallDirs)

# The AppStream file shows HOMEPAGE/screenshot.png: packaging/screenshot.png,
# the example in the editor (velmora --script with "key Space" and
# --screenshot, doubled), is the picture to publish there.
set(VELMORA_HOMEPAGE "https://example.org/velmora" CACHE STRING
    "The project's web address, named by the package and the AppStream file")
set(VELMORA_APPSTREAM_ID "org.example.velmora" CACHE STRING
    "The AppStream component's name: the project's domain reversed, then velmora")
set(VELMORA_MAINTAINER "Velmora developers <velmora@example.org>" CACHE STRING
    "Who answers for the package")

# Where the library lies seen from the program's folder.
file(RELATIVE_PATH VELMORA_LIBRARY_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/velmora/library)
target_compile_definitions(velmora_app PRIVATE VELMORA_LIBRARY_FROM_BIN="${VELMORA_LIBRARY_FROM_BIN}")

# The build tree's editor takes the copy beside it, as an installed one takes
# the installed library.
file(GLOB_RECURSE VELMORA_LIBRARY_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/library/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/library/.copied
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/library ${CMAKE_BINARY_DIR}/library
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/library/.copied
  DEPENDS ${VELMORA_LIBRARY_FILES}
  COMMENT "Copying the starter library beside the editor")
add_custom_target(velmora_build_library DEPENDS ${CMAKE_BINARY_DIR}/library/.copied)
add_dependencies(velmora velmora_build_library)

# --- Files made at build time: the icon's PNG sizes, the manual pages and the
# AppStream file with the version, the changelog compressed as Debian wants it.
find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP gzip REQUIRED)
if(RSVG_CONVERT)
  set(VELMORA_DRAW_ICON ${RSVG_CONVERT})
else()
  # Running the editor needs no icon (make run installs no icon tool); only
  # building the installed program's sizes stops, and says why.
  set(VELMORA_DRAW_ICON ${CMAKE_COMMAND} -E echo
      "rsvg-convert is needed to draw the icon sizes (make install, make deb and make test install librsvg2-bin)"
      COMMAND ${CMAKE_COMMAND} -E false)
endif()
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(VELMORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VELMORA_MADE_FILES)
foreach(size ${VELMORA_ICON_SIZES})
  set(png ${PACKAGING_OUT}/icons/${size}x${size}/velmora.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}/icons/${size}x${size}
    COMMAND ${VELMORA_DRAW_ICON} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/packaging/icons/velmora.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icons/velmora.svg
    COMMENT "Drawing the ${size} x ${size} icon" VERBATIM)
  list(APPEND VELMORA_MADE_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# What the program is and does, said once (packaging/description.txt): the
# Debian package's description and the AppStream file's paragraphs.
file(READ ${CMAKE_SOURCE_DIR}/packaging/description.txt VELMORA_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/description.txt)
string(STRIP "${VELMORA_DESCRIPTION}" VELMORA_DESCRIPTION)
string(REPLACE "&" "&amp;" VELMORA_DESCRIPTION_XML "${VELMORA_DESCRIPTION}")
string(REPLACE "<" "&lt;" VELMORA_DESCRIPTION_XML "${VELMORA_DESCRIPTION_XML}")
string(REPLACE ">" "&gt;" VELMORA_DESCRIPTION_XML "${VELMORA_DESCRIPTION_XML}")
string(REPLACE "\n\n" "\r" VELMORA_DESCRIPTION_XML "${VELMORA_DESCRIPTION_XML}")
string(REPLACE "\n" "\n      " VELMORA_DESCRIPTION_XML "${VELMORA_DESCRIPTION_XML}")
string(REPLACE "\r" "\n    </p>\n    <p>\n      " VELMORA_DESCRIPTION_XML "${VELMORA_DESCRIPTION_XML}")
set(VELMORA_DESCRIPTION_XML "    <p>\n      ${VELMORA_DESCRIPTION_XML}\n    </p>")

# The day this version was released, for the manual pages and AppStream file.
set(VELMORA_RELEASE_DATE 2026-12-25)
configure_file(${CMAKE_SOURCE_DIR}/packaging/velmora.metainfo.xml.in ${PACKAGING_OUT}/velmora.metainfo.xml @ONLY)
foreach(page velmora zorvel)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${page}.1.in ${PACKAGING_OUT}/${page}.1 @ONLY)
endforeach()
# -n: no name or time stamp inside, so the same file gives the same bytes.
add_custom_command(
  OUTPUT ${PACKAGING_OUT}/changelog.gz
  COMMAND ${GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${PACKAGING_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
list(APPEND VELMORA_MADE_FILES ${PACKAGING_OUT}/changelog.gz)
add_custom_target(velmora_packaging_files ALL DEPENDS ${VELMORA_MADE_FILES})

# Everything the installed program needs built: what `make install` and
# `make deb` build before installing.
add_custom_target(velmora_installable)
add_dependencies(velmora_installable velmora zorvel velmora_packaging_files)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# --- Install rules.
install(TARGETS velmora zorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/library/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/library)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Plain under a prefix; the package compresses them, as Debian wants.
install(FILES ${PACKAGING_OUT}/velmora.1 ${PACKAGING_OUT}/zorvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PACKAGING_OUT}/velmora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGING_OUT}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- The Debian package: build/velmora_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "schematic editor for circuit diagrams")
set(CPACK_PACKAGE_CONTACT ${VELMORA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORA_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_HOMEPAGE})
# The libraries the two programs really link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/compress_manual_pages.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The synopsis is the summary above; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${VELMORA_DESCRIPTION}")
include(CPack)
