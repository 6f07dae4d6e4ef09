# The programs' loadable segments each begun on a page of its own, where
# the linker lays them out so (lld's -z separate-loadable-segments). By
# default a segment begins at the same place within its page as it lies in
# the file, so the writable data shares a page with the end of the code
# before it and spills into one more page at its end: one more page for
# the start's relocation to write (a copy-on-write page fault each) in the
# relocated read-only data and one more in .data. Begun on a page, the same
# bytes take two pages fewer, for some KB of padding in the file. RELRO and
# the position-independent link stay as they are. Checked by linking and
# running a program; elsewhere the programs are linked as before.
include(CheckCXXSourceRuns)

set(BWQ_PAGE_SEGMENTS_LINK_OPTIONS "")
if(NOT (BWQ_SANITIZE OR BWQ_FUZZ))
  set(flag LINKER:-z,separate-loadable-segments)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie ${flag} LINKER:--fatal-warnings)
  if(BWQ_STARTUP_ORDER)
    list(APPEND CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld)
  endif()
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs("
    static int counted = 1;
    int* volatile where = &counted;
    int main() { return *where == 1 ? 0 : 1; }" BWQ_PAGE_SEGMENTS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
  if(BWQ_PAGE_SEGMENTS)
    set(BWQ_PAGE_SEGMENTS_LINK_OPTIONS ${flag})
  endif()
endif()
if(BWQ_PAGE_SEGMENTS_LINK_OPTIONS)
  message(STATUS "Page segments: the static programs' segments each begun on a page")
else()
  message(STATUS "Page segments: not used")
endif()
