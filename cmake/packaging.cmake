# Two Debian packages from one build (`make deb`): bck, the command line
# without Qt, and vastor-backup, the desktop program. Their dependencies are
# the Debian packages that the installed binaries link, as dpkg-shlibdeps
# finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vastor-backup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vastor backup developers <vastor-backup@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Backup and restore of Vastor's table files")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)

set(CPACK_DEBIAN_BCK_PACKAGE_NAME bck)
set(CPACK_COMPONENT_BCK_DESCRIPTION
    "Command line for Vastor backup archives\n bck backs up, restores, lists and tests the archives of Vastor's\n table files, on a chain of volumes or in one file.")

set(CPACK_DEBIAN_VASTOR-BACKUP_PACKAGE_NAME vastor-backup)
set(CPACK_DEBIAN_VASTOR-BACKUP_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_COMPONENT_VASTOR-BACKUP_DESCRIPTION
    "Desktop program for Vastor backups (Slovak)\n Backs up and restores Vastor's two data sets on diskettes split into\n volumes or into a file in a directory.")

set(CPACK_COMPONENTS_ALL bck)
if(VASTOR_BUILD_APP)
  list(APPEND CPACK_COMPONENTS_ALL vastor-backup)
endif()
include(CPack)
