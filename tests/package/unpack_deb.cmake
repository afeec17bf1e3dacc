# Builds the Debian package from this build tree into WORK and unpacks it into WORK/root,
# checking its name, its control fields and that it holds exactly the installed files.
# Arguments: CPACK, CPACK_CONFIG, WORK, VERSION, PROJECT_BINARY_DIR.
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
    usr/share/doc/vxqinst/changelog.gz usr/share/doc/vxqinst/copyright
    usr/share/man/man1/vxqinst.1.gz usr/share/vxqinst/VXQINST.HLP)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "package holds: ${files}\nexpected: ${expected}")
endif()

# The compressed files carry no name and no time stamp (gzip -n), so two builds of the same
# sources give the same bytes: the header's flags byte and its four time bytes are zero.
foreach(gz usr/share/man/man1/vxqinst.1.gz usr/share/doc/vxqinst/changelog.gz)
  file(READ ${WORK}/root/${gz} header LIMIT 8 HEX)
  if(NOT header STREQUAL "1f8b080000000000")
    message(FATAL_ERROR "${gz} is not gzip without a name and a time stamp: ${header}")
  endif()
endforeach()
# The installed page is the build tree's page.
execute_process(COMMAND gzip -dc ${WORK}/root/usr/share/man/man1/vxqinst.1.gz
                OUTPUT_VARIABLE page COMMAND_ERROR_IS_FATAL ANY)
file(READ ${PROJECT_BINARY_DIR}/vxqinst.1 built_page)
if(NOT page STREQUAL built_page)
  message(FATAL_ERROR "usr/share/man/man1/vxqinst.1.gz is not the build tree's vxqinst.1")
endif()
# Debian's own parser reads the changelog, and its newest entry is the package's version.
execute_process(COMMAND gzip -dc ${WORK}/root/usr/share/doc/vxqinst/changelog.gz
                OUTPUT_FILE ${WORK}/changelog COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-parsechangelog -l ${WORK}/changelog -S Version
                OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE changelog_errors COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog_version STREQUAL VERSION OR NOT changelog_errors STREQUAL "")
  message(FATAL_ERROR "changelog: version ${changelog_version}, expected ${VERSION}\n"
                      "${changelog_errors}")
endif()
# The copyright names the licence and its holders as LICENSE does.
file(READ ${WORK}/root/usr/share/doc/vxqinst/copyright copyright)
foreach(line "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
             "Copyright: 2026 the VXQINST authors" "License: Expat")
  string(FIND "${copyright}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "copyright lacks \"${line}\":\n${copyright}")
  endif()
endforeach()
