# The Debian package, made by CPack from the install rules: `make deb` or `cpack -G DEB` in
# the build directory gives zarvik_VERSION_ARCH.deb. Its library dependencies are found by
# dpkg-shlibdeps in the binaries themselves, but for SDL2 (below).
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
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2 is loaded when the window opens (platform/sdl/sdl_library.h), chafa, termkey and
# terminfo when a terminal is taken over (platform/terminal/terminal_libraries.h), libvterm
# at the first command and HarfBuzz and FreeType at a command's first Devanagari, so the
# binary names none of them and dpkg-shlibdeps cannot find them; the window needs 2.0.18
# (SDL_GetTicks64), the others the releases they were built and tested with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.0.18), libchafa0 (>= 1.12), libtermkey1 (>= 0.22), libtinfo6, libvterm0 (>= 0.1), libharfbuzz0b (>= 2.6), libfreetype6 (>= 2.10)")
# Devanagari in a command's output is drawn with Noto Sans Devanagari; without it, with the
# shell's glyphs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-core)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
