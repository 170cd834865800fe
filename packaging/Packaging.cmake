# What a Debian package adds to the install: manual pages for both programs,
# bash completion for strovane-cli, the copyright and changelog files; and
# CPack's settings for the .deb that scripts/package.sh builds, with its
# maintainer script.

set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

# The manual pages are written by hand; a test holds strovane-cli's page to
# every option its --help-all names.
find_program(GZIP gzip REQUIRED)
foreach(page strovane-cli.1 strovane.1)
  add_custom_command(OUTPUT ${packaging_out}/${page}.gz
    COMMAND ${GZIP} -9nc ${packaging_dir}/${page} > ${packaging_out}/${page}.gz
    DEPENDS ${packaging_dir}/${page})
endforeach()
# Debian's changelog of a native package, made from the version here. Dated
# to the day (SOURCE_DATE_EPOCH, where set, fixes it) and written only when it
# changes, so a rebuild does not remake the package's files.
string(TIMESTAMP changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
file(CONFIGURE OUTPUT ${packaging_out}/changelog CONTENT
  "strovane (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Release ${PROJECT_VERSION}.\n\n -- Halvorix <strovane@halvorix.invalid>  ${changelog_date}\n")
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND ${GZIP} -9nc ${packaging_out}/changelog > ${packaging_out}/changelog.gz
  DEPENDS ${packaging_out}/changelog)
add_custom_target(strovane_package_files ALL
  DEPENDS ${packaging_out}/strovane-cli.1.gz ${packaging_out}/strovane.1.gz ${packaging_out}/changelog.gz)

install(FILES ${packaging_out}/strovane-cli.1.gz ${packaging_out}/strovane.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/strovane-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME strovane-cli)
install(FILES ${packaging_dir}/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strovane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME strovane)
set(CPACK_PACKAGE_VENDOR Halvorix)
set(CPACK_PACKAGE_CONTACT "Halvorix <strovane@halvorix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn video files into still pictures")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Strovane opens a video file, shows its frames in a preview and saves them
as pictures in eleven formats (BMP, GIF, PNG, JPEG, EMF, WMF, PCX, TGA,
JPEG 2000, Sun raster, TIFF): the frame on screen, every frame, or one
every 10, 20 or 30 frames while it plays.

The command-line extractor strovane-cli uses the same engine for batch and
dataset work: frame ranges, one picture per second or per keyframe, names
that sort, a manifest of the pictures, resumable batches split across
machines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries' own dependencies do not bring: the fonts of the window
# and of strovane-cli's contact sheets, Qt's platform plugins (loaded at run
# time, so no library names them) and the icon theme the icons go into.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-qpa-plugins, hicolor-icon-theme")
# The completion file is loaded by bash-completion, which a minimal system
# lacks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
# postrm: a purge takes the machine's settings store away.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
