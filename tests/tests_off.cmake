# Without GoogleTest the program still builds, and the tests are off: ctest
# then runs one test, this file as a script, which fails saying what is
# missing.
if(CMAKE_SCRIPT_MODE_FILE)
  message(FATAL_ERROR "The tests need ${NEED}; configure again once it is installed.")
endif()

function(nglist_tests_off need)
  message(STATUS "Tests are off: they need ${need}")
  add_test(NAME googletest_missing COMMAND ${CMAKE_COMMAND} "-DNEED=${need}" -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()
