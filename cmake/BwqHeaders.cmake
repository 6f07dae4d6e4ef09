# bwq_expose_headers(<target> <folder> [EXCEPT <entry>...])
#
# Gives <target> and those that link it the headers of <folder> (a folder of
# the source tree, included as "<folder>/name.h") and no others: the include
# directory is a tree of the target's own under the build folder that holds
# only a link to <folder>, or with EXCEPT links to its headers and its
# subfolders but those named (the subfolders that are other libraries). A file that includes a
# header of a library its target does not link therefore fails to compile.
function(bwq_expose_headers target folder)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(src ${PROJECT_SOURCE_DIR}/${folder})
  if(ARG_EXCEPT)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${src} ${src}/*)
    foreach(entry IN LISTS entries)
      if(NOT entry IN_LIST ARG_EXCEPT AND (entry MATCHES "\\.h$" OR IS_DIRECTORY ${src}/${entry}))
        file(CREATE_LINK ${src}/${entry} ${root}/${folder}/${entry} SYMBOLIC)
      endif()
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${src} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
