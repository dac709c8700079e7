# Fails when a source of FOLDER includes a header under FORBIDDEN (for example "ui/"), so
# that a layer cannot reach the layer above it. Writes STAMP when every file is clean.
#   cmake -DFOLDER=<dir> -DFORBIDDEN=<prefix> [-DEXCLUDE=<sub-folder>] -DSTAMP=<file>
#         -P check_no_include.cmake
# The sources of FOLDER and its sub-folders, except those under an EXCLUDE sub-folder.
file(GLOB_RECURSE sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
if(EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${FOLDER}/${EXCLUDE}/")
endif()
set(offences "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*${FORBIDDEN}")
    foreach(line IN LISTS lines)
        string(APPEND offences "\n  ${source}: ${line}")
    endforeach()
endforeach()
if(offences)
    message(FATAL_ERROR "${FOLDER} must not include ${FORBIDDEN} headers:${offences}")
endif()
file(TOUCH "${STAMP}")
