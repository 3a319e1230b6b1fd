# The warnings the program's own code is built with, stated once for the
# three projects that build it: the program (CMakeLists.txt), the web
# edition's core (web/) and the core for other targets (tests/cross/target/).
# Each project includes this file and, after adding its targets, calls
#   kl_use_warnings(${CMAKE_CURRENT_SOURCE_DIR})
# which links kl::warnings into every target it built from this repository;
# code from elsewhere (GoogleTest's sources) keeps its own flags.
# KL_WARNINGS_AS_ERRORS makes them errors through COMPILE_WARNING_AS_ERROR.
include_guard(GLOBAL)

add_library(kl_warnings INTERFACE)
add_library(kl::warnings ALIAS kl_warnings)
target_compile_options(kl_warnings INTERFACE -Wall -Wextra -Wpedantic)

# Stricter still, for the libraries both editions share (the core and the
# text rules), whose integer arithmetic and text offsets must not narrow or
# change sign unseen.
add_library(kl_strict_warnings INTERFACE)
add_library(kl::strict_warnings ALIAS kl_strict_warnings)
target_compile_options(kl_strict_warnings INTERFACE -Wconversion -Wsign-conversion -Wshadow)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH kl_repository)

function(kl_use_warnings directory)
  cmake_path(IS_PREFIX kl_repository "${directory}" NORMALIZE ours)
  if(NOT ours)
    return()
  endif()
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
      target_link_libraries(${target} PRIVATE kl::warnings)
      set_property(TARGET ${target} PROPERTY COMPILE_WARNING_AS_ERROR ${KL_WARNINGS_AS_ERRORS})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    kl_use_warnings("${subdirectory}")
  endforeach()
endfunction()
