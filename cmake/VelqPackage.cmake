# The Debian package, built by CPack from the install rules (cmake/VelqInstall.cmake):
#     cpack --config build/CPackConfig.cmake -B build     (tools/package.sh does this)
# writes build/velq_<VERSION>_<arch>.deb. Depends is computed from the binaries by
# dpkg-shlibdeps. What JUCE opens at run time with dlopen is invisible to it and is named
# here: X11 and its extension library, without which no window opens (editor, Standalone);
# the optional X extensions and JACK are recommended.
if(NOT VELQ_PACKAGING)
    return()
endif()

execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE VELQ_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(VELQ_DEB_FILE "velq_${PROJECT_VERSION}_${VELQ_DEB_ARCH}.deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velq)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VELQ Audio")
set(CPACK_PACKAGE_CONTACT "VELQ Audio <packaging@velq.audio>")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo shelving EQ and saturation plug-in (LV2, VST3, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
VELQ is a stereo audio effect for mixing and mastering: a Baxandall two-band
shelving equaliser followed by a saturation stage with two characters, Cream
and Grit, on left/right or mid/side signals, with up to 8x oversampling and
two VU meters. This package installs it as LV2 and VST3 plug-ins, as a
standalone application for JACK or ALSA, and as the velq-cli tool that renders
audio files through it.")
set(CPACK_DEBIAN_FILE_NAME "${VELQ_DEB_FILE}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${VELQ_DEB_ARCH}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velq.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libjack-jackd2-0 | libjack-0.125, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# CPack runs the install step without building everything first: tools/package.sh builds
# what ships, and the test suite's package test runs after the whole build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)
