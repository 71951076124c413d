# A Debian package of what the install rules install: scripts/package makes
# it with cpack from build/. Its dependencies are read off the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME installkit)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installation kit of a DOS game, for a Linux terminal")
set(CPACK_PACKAGE_DESCRIPTION "The installer runs an installation script in a full-screen text window: dialog
boxes ask for the destination and the disks while the script makes directories,
copies files, unpacks archives and runs programs. The setup program chooses the
game's sound devices and installs their drivers. kit, the kit author's tool,
makes the kit's LZSS files and archives, lists and unpacks them.")
set(CPACK_PACKAGE_CONTACT "installkit maintainers <maintainers@installkit.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
include(CPack)
