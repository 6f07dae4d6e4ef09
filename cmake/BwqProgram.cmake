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
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    # The shell stays resident while the board runs; a static C++ runtime
    # keeps its resident memory small (about 1.2 MB less than the shared one).
    if(NOT BWQ_SANITIZE AND NOT BWQ_FUZZ)
      target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
