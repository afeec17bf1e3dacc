# Dumps the built help file back to source, compiles that again and compares the two
# files byte for byte: the compiler and its dump mode must agree.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${COMPILER} --dump ${HELP} OUTPUT_FILE ${WORK}/dumped.txt
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump failed: ${rc}")
endif()
execute_process(COMMAND ${COMPILER} ${WORK}/dumped.txt ${WORK}/again.hlp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling the dump failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${HELP} ${WORK}/again.hlp
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the dump compiles to another file")
endif()
