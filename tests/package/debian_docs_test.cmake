# The conversions behind the package's changelog: the day of the week the trailer names, a
# Markdown changelog of two entries (with characters a CMake list would take apart) as
# Debian's parser reads it, and the changelogs that must stop the build.
# Arguments: SOURCE_DIR, WORK. With CASE=convert, converts MARKDOWN for VERSION and ends.
include(${SOURCE_DIR}/packaging/debian_docs.cmake)
set(maintainer "Test Maintainer <test@example.org>")
if(CASE STREQUAL "convert")
  vxq_debian_changelog(${MARKDOWN} ${WORK}/out.changelog vxqinst ${VERSION} "${maintainer}")
  return()
endif()

set(failures 0)
macro(fail message)
  message("FAIL: ${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

# Leap days, the turn of a century that is not a leap year and one that is, January and
# February counted with the year before.
foreach(case 2026-12-25=Fri 2024-02-29=Thu 2000-01-01=Sat 2000-03-01=Wed 1900-03-01=Thu
             2100-12-31=Fri 2027-01-04=Mon)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)=(.+)$" _ "${case}")
  set(expected ${CMAKE_MATCH_4})
  vxq_weekday(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} got)
  if(NOT got STREQUAL expected)
    fail("${case}: got ${got}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/two.md
     "# Changes\n\nIntroduction, not an entry.\n\n"
     "## 1.07 (2027-01-04)\n\n- Restore by step; the [bak|first] operand\n  is optional.\n"
     "- Second item.\n\n"
     "## 1.06 (2026-12-25)\n\n- First version.\n")
vxq_debian_changelog(${WORK}/two.md ${WORK}/two.changelog vxqinst 1.07 "${maintainer}")
file(READ ${WORK}/two.changelog got)
string(CONCAT expected
    "vxqinst (1.07) unstable; urgency=medium\n\n"
    "  * Restore by step; the [bak|first] operand\n    is optional.\n  * Second item.\n\n"
    " -- ${maintainer}  Mon, 04 Jan 2027 00:00:00 +0000\n\n"
    "vxqinst (1.06) unstable; urgency=medium\n\n  * First version.\n\n"
    " -- ${maintainer}  Fri, 25 Dec 2026 00:00:00 +0000\n")
if(NOT got STREQUAL expected)
  fail("two entries converted as:\n${got}")
endif()
execute_process(COMMAND dpkg-parsechangelog -l ${WORK}/two.changelog --format rfc822 --all
                OUTPUT_VARIABLE stanzas ERROR_VARIABLE errors RESULT_VARIABLE rc)
string(REGEX MATCHALL "\nVersion: [^\n]+" versions "\n${stanzas}")
if(NOT rc EQUAL 0 OR NOT versions STREQUAL "\nVersion: 1.07;\nVersion: 1.06" OR NOT errors STREQUAL "")
  fail("dpkg-parsechangelog (${rc}): ${versions} ${errors}")
endif()

# Each of these stops the build with a sentence naming the file and what is wrong.
foreach(case "stale|## 1.05 (2026-12-01)\n\n- Old.\n|1.06|the newest entry is 1.05"
             "stray|## 1.06 (2026-12-25)\n\nNot an item.\n|1.06|two.md:3: not an item"
             "none|# Changes\n\n- Nothing yet.\n|1.06|no entry")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 text)
  list(GET case 2 version)
  list(GET case 3 sentence)
  file(MAKE_DIRECTORY ${WORK}/${name})
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${WORK}/${name}/two.md "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCASE=convert -DSOURCE_DIR=${SOURCE_DIR}
                          -DWORK=${WORK}/${name} -DMARKDOWN=${WORK}/${name}/two.md
                          -DVERSION=${version} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")  # CMake wraps its messages
  string(FIND "${out}" "${sentence}" at)
  if(rc EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK}/${name}/out.changelog)
    fail("${name}: exit ${rc}, said: ${out}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks failed")
endif()
