# The programs' start-up path placed together in the binary. Each function
# of our code goes into a section of its own, and lld's
# --symbol-ordering-file puts the sections that cmake/startup-order.txt names
# first in their output section, in that file's order: the code that runs
# from exec to the first screen then lies in a few pages side by side
# rather than in nearly every 64 KB window of .text, so the kernel maps it
# with a few page faults (each fault maps the window around the page). The
# C and C++ runtimes' archive members are sections of their own and are
# placed by the same names, and so are a few objects of the C library's
# data that the file names after the functions (see scripts/startup-order).
#
# Only where lld is there and takes the flags, and not in the sanitized and
# fuzzing builds; elsewhere the programs are linked as before. A missing
# name (the file out of date) is passed over without a warning: a stale
# order costs speed only. scripts/startup-order makes the file anew.
include(CheckCXXSourceCompiles)

set(BWQ_STARTUP_ORDER_FILE ${PROJECT_SOURCE_DIR}/cmake/startup-order.txt)
set(BWQ_STARTUP_ORDER_LINK_OPTIONS -fuse-ld=lld
  LINKER:--symbol-ordering-file=${BWQ_STARTUP_ORDER_FILE} LINKER:--no-warn-symbol-ordering)

set(CMAKE_REQUIRED_LINK_OPTIONS ${BWQ_STARTUP_ORDER_LINK_OPTIONS})
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("int main() { return 0; }" BWQ_LLD_TAKES_ORDER)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_QUIET)
set(BWQ_STARTUP_ORDER OFF)
if(BWQ_LLD_TAKES_ORDER AND NOT BWQ_SANITIZE AND NOT BWQ_FUZZ)
  set(BWQ_STARTUP_ORDER ON)
endif()
if(BWQ_STARTUP_ORDER)
  message(STATUS "Start-up order: the programs linked with lld in the order of ${BWQ_STARTUP_ORDER_FILE}")
  add_compile_options(-ffunction-sections)
else()
  message(STATUS "Start-up order: not used (no lld taking --symbol-ordering-file, or a sanitized build)")
endif()

# bwq_startup_order(<target>)
#
# Links the program <target> in the start-up order, where it is used.
function(bwq_startup_order target)
  if(BWQ_STARTUP_ORDER)
    target_link_options(${target} PRIVATE ${BWQ_STARTUP_ORDER_LINK_OPTIONS})
    # A new order relinks.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BWQ_STARTUP_ORDER_FILE})
  endif()
endfunction()
