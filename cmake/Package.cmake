# The Debian package, made by CPack from the install rules: `make deb` or `cpack -G DEB` in
# the build directory gives zarvik_VERSION_ARCH.deb (the target `packaged` builds what it
# needs). Its library dependencies are those dpkg-shlibdeps finds (below).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${ZARVIK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command shell drawn in Hindi stroke glyphs")
# CPack puts the summary first and indents every line of this by one space itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZARVIK is a command shell for people who read Hindi. Everything typed is
drawn as stroke glyphs on a 16-colour graphics screen, the vowel keys as
vowel signs placed against the letter before them. Its commands are
romanised Hindustani words; every other line goes to the command
processor, whose output appears on the same screen.

It runs in a window of its own, in the terminal it is started from (over SSH
too, as a sixel or kitty picture or in colour block symbols), or headless,
for scripts; started without a setting it takes the window where there is a
desktop and the terminal elsewhere. zarvik-text turns files typed in its keys
to and from UTF-8 Devanagari; zarvik-glyphc and zarvik-glyphsheet compile and
show its glyphs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION shells)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# SDL2 is loaded when the window opens (platform/sdl/sdl_library.h), chafa, termkey and
# terminfo when a terminal is taken over (platform/terminal/terminal_libraries.h), libvterm
# at the first command and HarfBuzz and FreeType at a command's first Devanagari, so the
# programs name none of them. tools/library-probe links them all, taking every function the
# loaders' tables name, and dpkg-shlibdeps reads it with the installed programs at build
# time: the package and the oldest release each library needs come from Debian's own
# symbols files, not from a list typed here. cpack reads the result (CPackProject.cmake.in).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(ZARVIK_PACKAGE_DEPENDS ${CMAKE_BINARY_DIR}/package-depends.txt)
find_program(ZARVIK_SHLIBDEPS dpkg-shlibdeps)
if(ZARVIK_SHLIBDEPS AND TARGET library-probe)
  set(binaries "$<TARGET_FILE:library-probe>,$<TARGET_FILE:zarvik>,$<TARGET_FILE:zarvik-text>")
  string(APPEND binaries ",$<TARGET_FILE:glyphc>,$<TARGET_FILE:glyphsheet>")
  add_custom_command(
    OUTPUT ${ZARVIK_PACKAGE_DEPENDS}
    COMMAND ${CMAKE_COMMAND} -DSHLIBDEPS=${ZARVIK_SHLIBDEPS} -DOUTPUT=${ZARVIK_PACKAGE_DEPENDS}
            -DBINARIES=${binaries} -P ${CMAKE_SOURCE_DIR}/cmake/ShlibDeps.cmake
    DEPENDS library-probe zarvik zarvik-text glyphc glyphsheet ${CMAKE_SOURCE_DIR}/cmake/ShlibDeps.cmake
    COMMENT "Finding the package's dependencies with dpkg-shlibdeps")
  add_custom_target(package_depends ALL DEPENDS ${ZARVIK_PACKAGE_DEPENDS})
  add_custom_target(packaged DEPENDS installed package_depends)
else()
  add_custom_target(packaged COMMAND ${CMAKE_COMMAND} -E echo
    "make deb needs dpkg-shlibdeps: scripts/install-deps --deb installs it" COMMAND false)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)
configure_file(${CMAKE_SOURCE_DIR}/cmake/CPackProject.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
# Devanagari in a command's output is drawn with Noto Sans Devanagari; without it, with the
# shell's glyphs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-core)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
