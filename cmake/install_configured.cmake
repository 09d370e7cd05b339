# Runs inside `cmake --install`: fills the installed paths into the systemd
# unit and the man pages and installs them. CMAKE_INSTALL_PREFIX is the prefix
# of this install (--prefix, else the one configured); file(INSTALL) puts
# $DESTDIR in front by itself. The WX_*_IN variables come from install.cmake.

function(wx_installed_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

wx_installed_path(WX_BINDIR "${WX_BINDIR_IN}")
wx_installed_path(WX_DATADIR "${WX_DATADIR_IN}")
wx_installed_path(WX_DOCDIR "${WX_DOCDIR_IN}")
wx_installed_path(WX_MANDIR "${WX_MANDIR_IN}")
wx_installed_path(WX_UNITDIR "${WX_UNITDIR_IN}")
wx_installed_path(WX_SYSUSERSDIR "${WX_SYSUSERSDIR_IN}")
# The settings in /etc for a program in /usr, /etc/opt/... for one in /opt/...,
# else beside the prefix's other directories (as GNUInstallDirs has it). Before
# the man pages, which name it.
if(IS_ABSOLUTE "${WX_SYSCONFDIR_IN}")
  set(WX_SYSCONFDIR "${WX_SYSCONFDIR_IN}")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(WX_SYSCONFDIR "/${WX_SYSCONFDIR_IN}")
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/")
  set(WX_SYSCONFDIR "/${WX_SYSCONFDIR_IN}${CMAKE_INSTALL_PREFIX}")
else()
  wx_installed_path(WX_SYSCONFDIR "${WX_SYSCONFDIR_IN}")
endif()

# Each install gets its own staging copy: two installs with different prefixes
# from one build must not see each other's files.
string(MD5 staging_key "${CMAKE_INSTALL_PREFIX}")
set(staging "${WX_STAGING_DIR}/${staging_key}")

configure_file("${WX_SOURCE_DIR}/dist/wx42@.service.in" "${staging}/wx42@.service" @ONLY)
file(INSTALL "${staging}/wx42@.service" DESTINATION "${WX_UNITDIR}")
# The commented settings that a station's own settings start from.
configure_file("${WX_SOURCE_DIR}/dist/example.conf" "${staging}/example.conf" @ONLY)
file(INSTALL "${staging}/example.conf" DESTINATION "${WX_SYSCONFDIR}/wx42")

foreach(page wx42 brismon stationsim wx42-export wx42-archive)
  configure_file("${WX_SOURCE_DIR}/man/${page}.1.in" "${staging}/${page}.1" @ONLY)
  file(INSTALL "${staging}/${page}.1" DESTINATION "${WX_MANDIR}/man1")
endforeach()
