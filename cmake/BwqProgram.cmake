# bwq_add_program(<library> <program> [SUBDIRS <subfolder>...]
#                 [PUBLIC <lib>...] [PRIVATE <lib>...] [MAIN <lib>...])
#
# One of the three programs, from the folder that calls it: its logic as the
# static library <library> (every .cpp of the folder and of the subfolders
# named, but main.cpp and fuzz targets), so tests can drive it headless, and
# the program <program> from main.cpp, which only puts it on the terminal.
# The library links the libraries whose headers it includes: PUBLIC those
# its own headers include, PRIVATE those only its sources do; main.cpp links
# the library, the terminal and those named after MAIN.
function(bwq_add_program library program)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;PUBLIC;PRIVATE;MAIN" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(patterns ${dir}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${dir}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "(main|_fuzzer)\\.cpp$")
  add_library(${library} STATIC ${sources})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  bwq_expose_headers(${library} ${folder})
  target_link_libraries(${library} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(EXISTS ${dir}/main.cpp AND TARGET bwq_terminal)
    add_executable(${program} main.cpp)
    target_link_libraries(${program} PRIVATE ${library} bwq_terminal ${ARG_MAIN})
    # All three programs side by side, so the shell finds its companions.
    bwq_install_program(${program})
  endif()
endfunction()

# bwq_install_program(<program>)
#
# An executable installed beside the three programs (and built next to them
# in bin/), linked as they are.
function(bwq_install_program program)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  bwq_link_like_programs(${program})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# bwq_link_like_programs(<executable>)
#
# The link of the programs (also for a benchmark that must start as they do).
function(bwq_link_like_programs program)
  # Linked statically (position-independent, so the addresses are still
  # random) where every library has its archive: start-up then runs no
  # dynamic loader, and the shell, which stays resident while the board
  # runs, holds less memory. Otherwise at least the C++ runtime is static
  # (about 1.2 MB less resident than the shared one).
  get_property(all_archives GLOBAL PROPERTY BWQ_ALL_ARCHIVES)
  if(BWQ_SANITIZE OR BWQ_FUZZ)
  elseif(all_archives)
    target_link_options(${program} PRIVATE -static-pie ${BWQ_PACKED_RELOCS_LINK_OPTIONS}
      ${BWQ_PAGE_SEGMENTS_LINK_OPTIONS})
  else()
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  bwq_startup_order(${program})
endfunction()
