# bwq_link_archive(<target> <prefix> <archive>)
#
# Links <target> with the library that pkg_check_modules(<prefix> ...) found:
# with its static archive <archive> where that exists, BWQ_STATIC is on and
# the build is neither sanitized nor fuzzed, so that the programs load no
# shared library for it at start-up; otherwise with the shared library.
# Where an archive is not used, BWQ_ALL_ARCHIVES goes OFF and the programs
# stay dynamically linked against the C library.
function(bwq_link_archive target prefix archive)
  find_library(BWQ_${prefix}_ARCHIVE NAMES ${archive} HINTS ${${prefix}_LIBRARY_DIRS})
  if(BWQ_${prefix}_ARCHIVE AND BWQ_STATIC AND NOT BWQ_SANITIZE AND NOT BWQ_FUZZ)
    target_link_libraries(${target} PRIVATE ${BWQ_${prefix}_ARCHIVE})
  else()
    target_link_libraries(${target} PRIVATE PkgConfig::${prefix})
    set_property(GLOBAL PROPERTY BWQ_ALL_ARCHIVES OFF)
  endif()
endfunction()
