# `cpack -G DEB` in the build directory makes a Debian package of what
# `cmake --install` installs: the three programs in /usr/bin and the default
# assets in /usr/share/velmora. dpkg-shlibdeps (dpkg-dev) works out the
# Depends line from the libraries the programs link.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@users.noreply.c-seed-c664bb31.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive OpenGL rendering test bench")
set(CPACK_PACKAGE_DESCRIPTION
    "One OpenGL window running one of three test scenes (a VBO cube, a grid of superquadrics, 3D models from disk), \
with a running account of the driver, option changes and frame rate on standard output. Includes velmora-bench \
(frame-time sweeps and image validation) and velmora-modelinfo (model import without a window).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The overlay's 9x15 font, read from its file at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xfonts-base")
# Programs velmora-bench runs when asked (a private X server when none
# answers, gnuplot for --plot), not libraries it links.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb, xauth, gnuplot-nox")
set(CPACK_GENERATOR DEB)
include(CPack)
