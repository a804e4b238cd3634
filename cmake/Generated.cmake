# Sources made at build time. The custom commands live here, in the directory that defines
# zarvik_lib, because a generated source must be made in the scope of the target using it.

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND psf2cpp ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp ${ZARVIK_FONT_FILES}
  DEPENDS psf2cpp ${ZARVIK_FONT_FILES}
  COMMENT "Turning the VGA console fonts into C++ arrays")

# The glyph file, embedded in the executable so a start from any directory draws every glyph.
# It is compiled from its source into the build tree, and the committed copy beside the source
# (data/data.dat, which a test compares with data/glyphs.txt) is written only when its bytes
# change, so a build never touches the source tree for nothing and a second one does nothing.
set(ZARVIK_GLYPH_SOURCE ${CMAKE_SOURCE_DIR}/data/glyphs.txt)
set(ZARVIK_GLYPH_FILE ${CMAKE_BINARY_DIR}/generated/data.dat)
set(glyph_file_copied ${CMAKE_BINARY_DIR}/generated/data.dat.copied)
add_custom_command(
  OUTPUT ${ZARVIK_GLYPH_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND glyphc ${ZARVIK_GLYPH_SOURCE} ${ZARVIK_GLYPH_FILE}
  DEPENDS glyphc ${ZARVIK_GLYPH_SOURCE}
  COMMENT "Compiling the glyph source")
add_custom_command(
  OUTPUT ${glyph_file_copied}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZARVIK_GLYPH_FILE} ${CMAKE_SOURCE_DIR}/data/data.dat
  COMMAND ${CMAKE_COMMAND} -E touch ${glyph_file_copied}
  DEPENDS ${ZARVIK_GLYPH_FILE}
  COMMENT "Bringing data/data.dat up to date with its source")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/embedded_glyphs.cpp
  COMMAND bin2cpp ${ZARVIK_GLYPH_FILE} ${CMAKE_BINARY_DIR}/generated/embedded_glyphs.cpp
          embedded_glyph_file
  DEPENDS bin2cpp ${ZARVIK_GLYPH_FILE}
  COMMENT "Embedding the glyph file")

target_sources(zarvik_lib PRIVATE ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp
               ${CMAKE_BINARY_DIR}/generated/embedded_glyphs.cpp ${glyph_file_copied})
