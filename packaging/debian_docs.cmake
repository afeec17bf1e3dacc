include_guard(GLOBAL)

# The package's documentation files as Debian lays them out: the copyright in the
# machine-readable format, made from LICENSE, and the changelog in Debian's format, made from
# CHANGELOG.md. Both are written at configure time, so they are regenerated whenever either
# source changes.

# Compresses IN to IN.gz without a name or time stamp, so the same input gives the same bytes.
function(vxq_gzip_reproducibly in)
  execute_process(COMMAND gzip -9n -c ${in} OUTPUT_FILE ${in}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Splits TEXT into lines (kept in OUT_VAR as a list). Semicolons and brackets, which a CMake
# list would read as separators and groups, are kept as placeholders that vxq_join_lines puts
# back.
function(vxq_split_lines text out_var)
  string(REPLACE ";" "<vxq-semicolon>" text "${text}")
  string(REPLACE "[" "<vxq-open>" text "${text}")
  string(REPLACE "]" "<vxq-close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

function(vxq_join_lines var)
  set(text "${${var}}")
  string(REPLACE "<vxq-semicolon>" ";" text "${text}")
  string(REPLACE "<vxq-open>" "[" text "${text}")
  string(REPLACE "<vxq-close>" "]" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The day of the week of an ISO date, as the changelog's trailer names it.
function(vxq_weekday year month day out_var)
  # Sakamoto's method: the offsets of the months from a year that starts in March.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR wd "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${wd} name)
  set(${out_var} ${name} PARENT_SCOPE)
endfunction()

# Writes OUT in the machine-readable copyright format from LICENSE: its "Copyright" line gives
# the holders, the text after it the licence (Debian's short name for the MIT licence is Expat).
function(vxq_debian_copyright license out package contact)
  file(READ ${license} text)
  if(NOT text MATCHES "\nCopyright ([^\n]+)\n+(.+)$")
    message(FATAL_ERROR "${license}: no \"Copyright YEAR HOLDER\" line followed by the licence")
  endif()
  set(holders "${CMAKE_MATCH_1}")
  vxq_split_lines("${CMAKE_MATCH_2}" lines)
  set(body "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    if(stripped STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  # The text ends with a newline, which leaves one empty paragraph mark behind it.
  string(REGEX REPLACE "( \\.\n)+$" "" body "${body}")
  vxq_join_lines(body)
  file(WRITE ${out}
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${package}\n"
       "Upstream-Contact: ${contact}\n"
       "\n"
       "Files: *\n"
       "Copyright: ${holders}\n"
       "License: Expat\n"
       "${body}")
endfunction()

# Writes OUT in Debian's changelog format from MARKDOWN, whose entries are a heading
# "## VERSION (YYYY-MM-DD)" and items "- text" with continuation lines indented by two blanks.
# The newest entry must be VERSION, so a new version cannot be packaged without its entry.
function(vxq_debian_changelog markdown out package version maintainer)
  file(READ ${markdown} text)
  vxq_split_lines("${text}" lines)
  set(result "")
  set(entry_version "")
  set(newest "")
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(v ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(day ${CMAKE_MATCH_4})
      string(REGEX REPLACE "^0" "" m "${CMAKE_MATCH_3}")
      string(REGEX REPLACE "^0" "" d "${day}")
      vxq_weekday(${year} ${m} ${d} wd)
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      math(EXPR mi "${m} - 1")
      list(GET months ${mi} month_name)
      if(NOT entry_version STREQUAL "")
        string(APPEND result "\n -- ${maintainer}  ${trailer_date}\n\n")
      endif()
      set(entry_version ${v})
      if(newest STREQUAL "")
        set(newest ${v})
      endif()
      set(trailer_date "${wd}, ${day} ${month_name} ${year} 00:00:00 +0000")
      string(APPEND result "${package} (${v}) unstable; urgency=medium\n\n")
    elseif(entry_version STREQUAL "" OR line STREQUAL "")
      # The title and the introduction before the first entry, and blank lines.
    elseif(line MATCHES "^- (.+)$")
      string(APPEND result "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
      string(APPEND result "    ${CMAKE_MATCH_1}\n")
    else()
      message(FATAL_ERROR "${markdown}:${line_number}: not an item (\"- \"), a continuation "
                          "(two blanks) or a heading \"## VERSION (YYYY-MM-DD)\": ${line}")
    endif()
  endforeach()
  if(newest STREQUAL "")
    message(FATAL_ERROR "${markdown}: no entry \"## VERSION (YYYY-MM-DD)\"")
  endif()
  if(NOT newest STREQUAL version)
    message(FATAL_ERROR "${markdown}: the newest entry is ${newest}, the project's version is "
                        "${version}: add the entry for ${version}")
  endif()
  string(APPEND result "\n -- ${maintainer}  ${trailer_date}\n")
  vxq_join_lines(result)
  file(WRITE ${out} "${result}")
endfunction()
