# Builds the Debian package from this build tree into WORK and unpacks it into WORK/root,
# checking its name, its control fields and that it holds exactly the installed files.
# Arguments: CPACK, CPACK_CONFIG, WORK, VERSION.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CPACK} --config ${CPACK_CONFIG} -G DEB -B ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}")
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb ${WORK}/vxqinst_${VERSION}_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${WORK}/*.deb)
  message(FATAL_ERROR "expected ${deb}, cpack made: ${made}")
endif()

foreach(field Package Version Architecture)
  execute_process(COMMAND dpkg-deb -f ${deb} ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(field_${field} "${value}")
endforeach()
if(NOT field_Package STREQUAL "vxqinst" OR NOT field_Version STREQUAL "${VERSION}"
   OR NOT field_Architecture STREQUAL "${arch}")
  message(FATAL_ERROR "control fields: ${field_Package} ${field_Version} ${field_Architecture}")
endif()
# The dependencies come from the libraries the binary links.
execute_process(COMMAND dpkg-deb -f ${deb} Depends OUTPUT_VARIABLE depends
                COMMAND_ERROR_IS_FATAL ANY)
foreach(lib libc6 libncursesw6)
  if(NOT depends MATCHES "${lib} ")
    message(FATAL_ERROR "Depends lacks ${lib}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -x ${deb} ${WORK}/root COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files RELATIVE ${WORK}/root ${WORK}/root/*)
list(SORT files)
set(expected usr/bin/vxqinst usr/share/bash-completion/completions/vxqinst
    usr/share/man/man1/vxqinst.1 usr/share/vxqinst/VXQINST.HLP)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "package holds: ${files}\nexpected: ${expected}")
endif()
