# Read by cpack before it makes each package.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Without dpkg-shlibdeps CPack would make a package that depends on nothing.
  find_program(NGLIST_SHLIBDEPS dpkg-shlibdeps)
  if(NOT NGLIST_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps to compute its dependencies: apt-get install dpkg-dev")
  endif()
endif()
