# Install layout and the Debian package.
#
#   bin/                 rivanto deduz rivamig rivtables rivlog
#   share/rivanto/       the default data of a new station directory, built
#                        here at build time (prefissi.dat, paesi.dat and
#                        whatever else `rivtables countries` writes, the
#                        region tables, rivanto.hlp) and its README
#   share/man/man1/      one page per program
#   share/applications/  desktop entries of rivanto (in a terminal) and deduz
#   share/icons/hicolor/ the icon, drawn by rivicon from DEROV's world map
#   share/doc/rivanto/   README.md, copyright, changelog.gz
#
# The programs find the default data at <bindir>/../share/rivanto, or at
# share/rivanto beside them in the build tree, so both paths are fixed here.

set(RIVANTO_CTY_DAT "/usr/share/hamradio-files/cty.dat" CACHE FILEPATH
    "cty.dat country file the default prefix and country tables are built from")
set(RIVANTO_DEFAULTS_DIR ${CMAKE_BINARY_DIR}/share/rivanto)
set(RIVANTO_DEFAULTS_STAMP ${CMAKE_BINARY_DIR}/station_defaults.stamp)

file(GLOB RIVANTO_REGION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/regions/*.txt)
set(RIVANTO_HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/help/rivanto_help.txt)
set(RIVANTO_STATION_README ${CMAKE_SOURCE_DIR}/data/station/README)

set(rivanto_country_command)
set(rivanto_country_depends)
if(EXISTS ${RIVANTO_CTY_DAT})
  set(rivanto_country_command
      COMMAND rivtables countries --cty ${RIVANTO_CTY_DAT} --out ${RIVANTO_DEFAULTS_DIR})
  set(rivanto_country_depends ${RIVANTO_CTY_DAT})
else()
  message(WARNING "${RIVANTO_CTY_DAT} not found (Debian package hamradio-files): "
                  "the default data will have no prefix and country tables")
endif()

# The files known to come out; `rivtables countries` may write more beside
# them, so the whole folder is installed. The stamp marks a complete run.
set(RIVANTO_DEFAULTS_FILES)
foreach(f province.dat contee.dat stati.dat rivanto.hlp README)
  list(APPEND RIVANTO_DEFAULTS_FILES ${RIVANTO_DEFAULTS_DIR}/${f})
endforeach()
if(rivanto_country_command)
  list(APPEND RIVANTO_DEFAULTS_FILES ${RIVANTO_DEFAULTS_DIR}/prefissi.dat ${RIVANTO_DEFAULTS_DIR}/paesi.dat
       ${RIVANTO_DEFAULTS_DIR}/zone.dat)
endif()

add_custom_command(
  OUTPUT ${RIVANTO_DEFAULTS_STAMP} ${RIVANTO_DEFAULTS_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVANTO_DEFAULTS_DIR}
  ${rivanto_country_command}
  COMMAND rivtables regions --src ${CMAKE_SOURCE_DIR}/data/regions --out ${RIVANTO_DEFAULTS_DIR}
  COMMAND rivhelp ${RIVANTO_HELP_SOURCE} ${RIVANTO_DEFAULTS_DIR}/rivanto.hlp
  COMMAND ${CMAKE_COMMAND} -E copy ${RIVANTO_STATION_README} ${RIVANTO_DEFAULTS_DIR}/README
  COMMAND ${CMAKE_COMMAND} -E touch ${RIVANTO_DEFAULTS_STAMP}
  DEPENDS rivtables rivhelp ${rivanto_country_depends} ${RIVANTO_REGION_SOURCES} ${RIVANTO_HELP_SOURCE}
          ${RIVANTO_STATION_README}
  COMMENT "Building the default station data in share/rivanto"
  VERBATIM)
add_custom_target(station_defaults ALL DEPENDS ${RIVANTO_DEFAULTS_STAMP})

# Man pages, compressed as Debian installs them.
set(RIVANTO_MAN_PAGES)
foreach(page rivanto deduz rivamig rivtables rivlog)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND RIVANTO_MAN_PAGES ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${RIVANTO_MAN_PAGES})

# The icon in the sizes of the hicolor theme.
set(RIVANTO_ICON_DIR ${CMAKE_BINARY_DIR}/share/icons/hicolor)
set(RIVANTO_ICON_SIZES 16 32 48 64 128 256)
set(RIVANTO_ICONS)
foreach(size ${RIVANTO_ICON_SIZES})
  list(APPEND RIVANTO_ICONS ${RIVANTO_ICON_DIR}/${size}x${size}/apps/rivanto.png)
endforeach()
add_custom_command(
  OUTPUT ${RIVANTO_ICONS}
  COMMAND rivicon ${RIVANTO_ICON_DIR} ${RIVANTO_ICON_SIZES}
  DEPENDS rivicon
  COMMENT "Drawing the icon from the world map"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${RIVANTO_ICONS})

# The Debian changelog of this native package, compressed as Debian wants it.
set(RIVANTO_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${RIVANTO_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${RIVANTO_CHANGELOG})

install(TARGETS rivanto deduz rivamig rivtables rivlog RUNTIME DESTINATION bin)
# A stripping install (CPack's) also drops the sections Debian's own strip
# drops (.comment, .note) and every symbol no relocation needs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(p rivanto deduz rivamig rivtables rivlog)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${p}\"
                      RESULT_VARIABLE rc)
      if(rc)
        message(FATAL_ERROR \"strip of \${p} failed\")
      endif()
    endforeach()
  endif()")
install(DIRECTORY ${RIVANTO_DEFAULTS_DIR}/ DESTINATION share/rivanto)
install(FILES ${RIVANTO_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright ${RIVANTO_CHANGELOG}
        DESTINATION share/doc/rivanto)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rivanto.desktop ${CMAKE_SOURCE_DIR}/packaging/deduz.desktop
        DESTINATION share/applications)
install(DIRECTORY ${RIVANTO_ICON_DIR}/ DESTINATION share/icons/hicolor)

# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh).
file(STRINGS ${CMAKE_SOURCE_DIR}/common/version.h rivanto_version_line REGEX "kVersion = ")
string(REGEX MATCH "[0-9]+(\\.[0-9]+)*" RIVANTO_VERSION "${rivanto_version_line}")

set(RIVANTO_PACKAGE_CONTACT "RIVANTO developers <rivanto@rivanto.org>" CACHE STRING
    "Maintainer field of the Debian package (Name <address>)")
# Debian wants a name and an address; a build folder may still hold an older
# value without one.
if(NOT RIVANTO_PACKAGE_CONTACT MATCHES "^[^<]+ <[^@>]+@[^>]+>$")
  message(WARNING "RIVANTO_PACKAGE_CONTACT '${RIVANTO_PACKAGE_CONTACT}' is not 'Name <address>': using the default")
  set(RIVANTO_PACKAGE_CONTACT "RIVANTO developers <rivanto@rivanto.org>" CACHE STRING
      "Maintainer field of the Debian package (Name <address>)" FORCE)
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rivanto)
set(CPACK_PACKAGE_VERSION ${RIVANTO_VERSION})
set(CPACK_PACKAGE_CONTACT ${RIVANTO_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "station logbook for radio amateurs (Italian text-mode suite)")
# The long description; CPack puts the summary above it as the first line.
set(CPACK_PACKAGE_DESCRIPTION
    "RIVANTO is an 80x25 text-screen station logbook with an Italian user
interface: QSO entry with country lookup, log reading and printing,
searches, awards, contests, utilities and a packet-radio terminal.
DEROV (deduz) maps the worked squares and fields in a 640x480 window;
RIVAMIG converts logs of the older 2.9 format; rivtables builds the
prefix and country tables from cty.dat; rivlog exchanges logs as ADIF
and Cabrillo.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Shared libraries the programs link (ncurses, SDL2, hamlib when linked ...)
# are found by dpkg-shlibdeps (libpng serves only the tests' snapshots); the data packages are named here: Unifont's glyphs
# for DEROV, cty.dat for rivtables.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unifont, hamradio-files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The first-start tests copy the build's default data.
if(TARGET rivtests)
  add_dependencies(rivtests station_defaults)
endif()
