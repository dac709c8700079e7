# Fails when a source of FOLDER includes a header under FORBIDDEN (for example "ui/"), so
# that a layer cannot reach the layer above it. Writes STAMP when every file is clean.
#   cmake -DFOLDER=<dir> -DFORBIDDEN=<prefix> -DSTAMP=<file> -P check_no_include.cmake
file(GLOB sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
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
