# Installation: the programs, their data, the manual pages, the desktop entry with its icons,
# the AppStream metadata and the documents, where a Debian or FHS system keeps them. Included
# once every target exists; cmake/Package.cmake makes a Debian package of the same rules.
include(GNUInstallDirs)

set(ZARVIK_PACKAGE_MAINTAINER "ZARVIK developers <maintainers@users.noreply.c-seed-8a966f09.example>"
    CACHE STRING "Who the Debian package and its changelog name as maintainer")
# The AppStream id is the reverse of a domain its publisher holds; the one the project has is
# that of the maintainer's address above (a hyphen is not allowed, an underscore stands for it).
set(ZARVIK_APPSTREAM_ID "example.c_seed_8a966f09.zarvik"
    CACHE STRING "The AppStream component id, in reverse-DNS form")

# Everything installed is read by all; directories are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(ZARVIK_SCDOC scdoc)
if(NOT ZARVIK_SCDOC)
  message(FATAL_ERROR "scdoc is missing: install the Debian package scdoc "
                      "(scripts/install-deps does it).")
endif()
find_program(ZARVIK_GZIP gzip REQUIRED)

# The dates in what is built (the manual pages' footers, every file of the package) are the
# last commit's, or SOURCE_DATE_EPOCH's when the builder sets it: the same source makes the
# same bytes. Without either (a tarball with no history) they are the build's own.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZARVIK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE ZARVIK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
# cmake --install and cpack install what is built, and build nothing themselves: make
# install and make deb build only what they need first (the targets installed and packaged).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Manual pages: docs/man/*.1.scd, the version put in, through scdoc (cmake/ManPage.cmake).
set(ZARVIK_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ZARVIK_MAN_PAGES "")
set(man_archives "")
file(GLOB man_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1.scd)
foreach(source ${man_sources})
  get_filename_component(page ${source} NAME_WLE)  # zarvik.1
  set(scd ${ZARVIK_MAN_DIR}/${page}.scd)
  set(roff ${ZARVIK_MAN_DIR}/${page})
  configure_file(${source} ${scd} @ONLY)
  add_custom_command(
    OUTPUT ${roff} ${roff}.gz
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${ZARVIK_SCDOC} -DGZIP=${ZARVIK_GZIP} -DSOURCE=${scd}
            -DPAGE=${roff} -DEPOCH=${ZARVIK_SOURCE_DATE_EPOCH} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${scd} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Making the manual page ${page}")
  list(APPEND ZARVIK_MAN_PAGES ${roff})
  list(APPEND man_archives ${roff}.gz)
endforeach()

# The Debian changelog of a native package is its changelog.gz.
set(changelog ${CMAKE_BINARY_DIR}/changelog)
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${changelog} @ONLY)
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DGZIP=${ZARVIK_GZIP} -DPAGE=${changelog}
          -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS ${changelog} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Compressing the changelog")
add_custom_target(install_files ALL DEPENDS ${man_archives} ${changelog}.gz)

# The AppStream metadata, with the id and the version put in.
set(ZARVIK_METAINFO ${CMAKE_BINARY_DIR}/${ZARVIK_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/data/zarvik.metainfo.xml.in ${ZARVIK_METAINFO} @ONLY)

# The programs the README names, which make run builds; what make install builds: what is
# installed, and nothing else (no tests, no benchmarks).
add_custom_target(programs DEPENDS zarvik zarvik-text glyphc glyphsheet)
add_custom_target(installed DEPENDS programs install_files)

# In bin/ the glyph tools carry the program's name, as generic words there would not; the
# build tree keeps the short names. A stripped install (the package's) drops the compiler's
# .comment and .note sections too, as Debian's own packages are stripped.
foreach(program zarvik zarvik-text glyphc glyphsheet)
  set(name ${program})
  if(program MATCHES "^glyph")
    set(name zarvik-${program})
  endif()
  install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip failed on ${name}\")
      endif()
    endif()")
endforeach()
# What the programs read; the documents (the keyboard chart with its pictures, the glyph
# source as the example zarvik-glyphc compiles) are with the others in the doc directory.
install(FILES data/data.dat data/keys.tsv DESTINATION ${CMAKE_INSTALL_DATADIR}/zarvik)
install(FILES ${man_archives} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/zarvik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZARVIK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/zarvik.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES data/icons/zarvik-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zarvik.png)
endforeach()
# The licence is in copyright, in full, as Debian keeps it.
install(FILES README.md docs/copyright ${changelog}.gz data/glyphs.txt docs/keyboard.md
              docs/keyboard.png docs/samples.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
