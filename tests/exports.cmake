# Run by CTest: the object built for AVX2 (OBJECT, by the nm at NM) may
# define no symbol that another object can reach but AVX2_SCAN.  A function
# or template of the standard library instantiated there would be a weak
# symbol the linker could pick for every other object too, with
# instructions that the processor may not have.
execute_process(COMMAND ${NM} -g --defined-only ${OBJECT} OUTPUT_VARIABLE out RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${OBJECT}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  # The type descriptions the sanitizers' checks of calls emit are data.
  if(NOT name MATCHES "^_ZT[IS]")
    list(APPEND names ${name})
  endif()
endforeach()
if(NOT names STREQUAL "AVX2_SCAN")
  message(FATAL_ERROR "the AVX2 object defines for others: ${names} (only AVX2_SCAN may be)")
endif()
