# Sources made at build time. The custom commands live here, in the directory that defines
# zarvik_lib, because a generated source must be made in the scope of the target using it.

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND psf2cpp ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp ${ZARVIK_FONT_FILES}
  DEPENDS psf2cpp ${ZARVIK_FONT_FILES}
  COMMENT "Turning the VGA console fonts into C++ arrays")

# The glyph file, embedded in the executable so a start from any directory draws every glyph.
# It is compiled from its source into the source tree, so the committed data.dat always
# matches data/glyphs.txt (a test compares the two).
set(ZARVIK_GLYPH_FILE ${CMAKE_SOURCE_DIR}/data/data.dat)
set(ZARVIK_GLYPH_SOURCE ${CMAKE_SOURCE_DIR}/data/glyphs.txt)
add_custom_command(
  OUTPUT ${ZARVIK_GLYPH_FILE}
  COMMAND glyphc ${ZARVIK_GLYPH_SOURCE} ${ZARVIK_GLYPH_FILE}
  DEPENDS glyphc ${ZARVIK_GLYPH_SOURCE}
  COMMENT "Compiling the glyph source into data/data.dat")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/embedded_glyphs.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND bin2cpp ${ZARVIK_GLYPH_FILE} ${CMAKE_BINARY_DIR}/generated/embedded_glyphs.cpp
          embedded_glyph_file
  DEPENDS bin2cpp ${ZARVIK_GLYPH_FILE}
  COMMENT "Embedding the glyph file")

target_sources(zarvik_lib PRIVATE ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp
               ${CMAKE_BINARY_DIR}/generated/embedded_glyphs.cpp)
