# Run by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS).
# CPack gives the three members of a Debian package's ar archive the modes
# of the files it made them from, and so the builder's umask; dpkg-deb
# writes 0644 whatever the umask, and so does this, in place.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" size)
  set(offset 8) # past the magic "!<arch>\n"
  while(offset LESS size)
    # Each member's header: name 16, time 12, owner 6, group 6, mode 8,
    # size 10 and "`\n", in ASCII.
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 end)
    if(NOT end STREQUAL "`\n")
      message(FATAL_ERROR "${deb}: no ar member header at ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_offset "${offset} + 40")
    execute_process(
      COMMAND printf "%-8s" 100644
      COMMAND dd "of=${deb}" bs=1 seek=${mode_offset} conv=notrunc status=none
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
