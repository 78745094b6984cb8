# The Debian package, made by CPack from the install rules: scripts/package
# runs it. The libraries it depends on come from dpkg-shlibdeps, so they are
# the ones the programs were linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_CONTACT "Corvane developers <support@corvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch video watermarking with text, picture and shape layers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://corvane.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Designs name "Arial", which fontconfig answers with Liberation Sans: without
# it, text layers would come out in another face than the preview's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Folders, the guide and the support address open with xdg-open where no
# D-Bus service takes them; without it the program names them instead.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The extended description; CPack puts the summary above it, indents each
# line and turns the empty line into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvane puts one watermark design into a whole list of videos and converts
them to the format chosen. A design is made of text, picture and shape
layers placed in percent of the frame and animated by keys on a timeline;
whole-frame effects can be added. A live preview shows the design on any
video of the list.

The package holds the desktop program corvane and corvane-cli, the same
engine without windows for scripts, servers and clusters.")

include(CPack)
