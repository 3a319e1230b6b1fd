# The Debian package: `cpack -G DEB` in a build tree (see the README).
include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The Kasterby levels developers")
set(CPACK_PACKAGE_CONTACT "Kasterby levels packaging <packages@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price targets from the three points of a swing")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A small calculator for traders, in Russian. From the three turning points"
  "A, B and C of a swing on a price chart it projects the swing from A to B"
  "from C with the ratios 0.618, 1 and 1.618, and shows the three target"
  "levels COP, OP and XOP cut to three decimals.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Stripping leaves the compilers' version strings in the program's .comment
# section, which lintian reports as unneeded; they go too, as with dh_strip.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kasterby-levels>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Known at configure time, so that the package's file name is too.
find_program(DPKG dpkg)
if(DPKG)
  execute_process(COMMAND ${DPKG} --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt and system libraries come from the binary; the rest are what the
# windows need at run time: the sans-serif face and the chancery script of
# the about window, and Qt's own texts in Russian.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-urw-base35, qt6-translations-l10n")

# The package's archives and every file in them carry the commit's time,
# unless cpack is given another SOURCE_DATE_EPOCH.
if(DEFINED KL_SOURCE_DATE_EPOCH)
  file(CONFIGURE OUTPUT CPackSourceDate.cmake @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @KL_SOURCE_DATE_EPOCH@)
endif()
]])
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackSourceDate.cmake)
endif()

# Nor does the builder's umask show: the folders that the package's files
# make are 0755, and its ar archive's members 0644, as dpkg-deb makes them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebMemberModes.cmake)

include(CPack)
