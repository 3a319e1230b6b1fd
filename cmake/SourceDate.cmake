# The one time a build of this tree may write into what it makes, so that
# two builds of one commit give the same bytes: SOURCE_DATE_EPOCH when the
# caller sets it, else the time of the commit checked out. Sets
# KL_SOURCE_DATE_EPOCH, or leaves it unset outside a git clone.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only the commit of this tree's own clone, not of a repository that
    # merely holds an unpacked copy of it.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH ${PROJECT_SOURCE_DIR} source)
    if(top AND top STREQUAL source)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE KL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
endif()

if(NOT KL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No commit time and no SOURCE_DATE_EPOCH: the compiled-in resources "
    "and the package carry the times of this build")
  unset(KL_SOURCE_DATE_EPOCH)
  return()
endif()
message(STATUS "The time of this build's outputs: ${KL_SOURCE_DATE_EPOCH} (SOURCE_DATE_EPOCH)")

# Qt's resource compiler writes each file's time into the program unless
# SOURCE_DATE_EPOCH is set, and a clone gives its files the time of the
# checkout. Every custom command (rcc among them) gets the time through a
# launcher, so no rule needs to know.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
  "\"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=${KL_SOURCE_DATE_EPOCH}")
