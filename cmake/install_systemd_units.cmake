# Run by cmake --install: writes the systemd user units for the prefix given at install time,
# so that the service starts the quillmere-cli installed beside them.
#
# Variables set by the install step: TESSIVAR_UNIT_SOURCE (the folder of the templates),
# TESSIVAR_UNIT_BUILD (a scratch folder), TESSIVAR_BINDIR and TESSIVAR_DATADIR (relative to
# the prefix, or absolute).
foreach(dir BINDIR DATADIR)
    if(IS_ABSOLUTE "${TESSIVAR_${dir}}")
        set(full_${dir} "${TESSIVAR_${dir}}")
    else()
        set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${TESSIVAR_${dir}}")
    endif()
endforeach()
# The executable's path as the first word of a systemd command line: "%" would start a
# specifier, and a path with blanks goes in double quotes. systemd runs no executable whose
# path holds quotes or backslashes: no units then.
set(QUILLMERE_CLI "${full_BINDIR}/quillmere-cli")
if(QUILLMERE_CLI MATCHES "[\"'\\]")
    message(WARNING "No systemd units: systemd cannot start ${QUILLMERE_CLI} (quotes or "
                    "backslashes in the path)")
    return()
endif()
string(REPLACE "%" "%%" QUILLMERE_CLI "${QUILLMERE_CLI}")
if(QUILLMERE_CLI MATCHES "[ \t]")
    set(QUILLMERE_CLI "\"${QUILLMERE_CLI}\"")
endif()
# systemd looks in share/systemd/user of a prefix; the system's own /usr keeps them in
# lib/systemd/user, where Debian's packages put theirs.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(unit_dir "/usr/lib/systemd/user")
else()
    set(unit_dir "${full_DATADIR}/systemd/user")
endif()
configure_file("${TESSIVAR_UNIT_SOURCE}/quillmere-cli.service.in"
               "${TESSIVAR_UNIT_BUILD}/quillmere-cli.service" @ONLY)
file(INSTALL "${TESSIVAR_UNIT_BUILD}/quillmere-cli.service"
             "${TESSIVAR_UNIT_SOURCE}/quillmere-cli.timer"
     DESTINATION "${unit_dir}")
