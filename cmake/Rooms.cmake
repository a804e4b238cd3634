# A room is one folder of the source tree built as one static library. Other targets see a
# room's headers only through a view of its own folder (links in the build tree), and get
# that view only by linking the room, so an include of a room that is not linked (one that
# runs up) fails to build.
#
# zarvik_room(NAME DIR [ALSO more folders...] [SOURCES extra...] [EXCLUDE file...]
#             [LINKS rooms and libraries...])
# ALSO: folders whose files belong to the same room (the shell and its commands).
function(zarvik_room name dir)
  cmake_parse_arguments(ROOM "" "" "ALSO;SOURCES;EXCLUDE;LINKS" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/rooms/${name})
  file(REMOVE_RECURSE ${view})
  set(sources "")
  foreach(folder ${dir} ${ROOM_ALSO})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${folder_sources})
    file(MAKE_DIRECTORY ${view}/${folder})
    foreach(header ${headers})
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${view}/${folder}/${file} SYMBOLIC)
    endforeach()
  endforeach()
  foreach(excluded ${ROOM_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources} ${ROOM_SOURCES})
  target_include_directories(${name} PUBLIC ${view})
  target_link_libraries(${name} PUBLIC ${ROOM_LINKS})
endfunction()
