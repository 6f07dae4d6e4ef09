# bwq_add_program(<library> <program> [<subfolder>...])
#
# One of the three programs, from the folder that calls it: its logic as the
# static library <library> (every .cpp of the folder and of the subfolders
# named, but main.cpp and fuzz targets), so tests can drive it headless, and
# the program <program> from main.cpp, which only puts it on the terminal.
function(bwq_add_program library program)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(patterns ${dir}/*.cpp)
  foreach(sub IN LISTS ARGN)
    list(APPEND patterns ${dir}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "(main|_fuzzer)\\.cpp$")
  if(sources)
    add_library(${library} STATIC ${sources})
    target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${library} PUBLIC bwq_screen bwq_platform bwq_common)
  endif()
  if(EXISTS ${dir}/main.cpp AND TARGET bwq_terminal)
    add_executable(${program} main.cpp)
    target_link_libraries(${program} PRIVATE ${library} bwq_terminal)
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
  # Linked statically (position-independent, so the addresses are still
  # random) where every library has its archive: start-up then runs no
  # dynamic loader, and the shell, which stays resident while the board
  # runs, holds less memory. Otherwise at least the C++ runtime is static
  # (about 1.2 MB less resident than the shared one).
  get_property(all_archives GLOBAL PROPERTY BWQ_ALL_ARCHIVES)
  if(BWQ_SANITIZE OR BWQ_FUZZ)
  elseif(all_archives)
    target_link_options(${program} PRIVATE -static-pie)
  else()
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
