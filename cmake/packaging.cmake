# The Debian package (cpack -G DEB, through scripts/package.sh): everything under /usr, the
# dependencies computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessivar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessivar developers <tessivar@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "backup scheduler for one person (Traditional Chinese)")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessivar keeps a list of backup jobs (full, incremental or sync copies\n\
of a folder), runs them by hand or on their schedule, restores them and\n\
logs every run. The window program quillmere waits in the notification\n\
area; quillmere-cli runs the same jobs from scripts and from the systemd\n\
user timer. Every user keeps jobs and logs in ~/.local/share/tessivar.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so that paths written at install time (the systemd service's
# ExecStart) name /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
if(TESSIVAR_GUI)
    # Qt finds its platform plugins (X11, Wayland) in this package; without them the window
    # cannot open. Button texts in Traditional Chinese and a font for them are wanted.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
        "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei | fonts-arphic-uming")
endif()
include(CPack)
