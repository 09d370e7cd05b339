# What `cmake --install` puts where. Directories are relative to the install
# prefix unless they are given as absolute paths.
include(GNUInstallDirs)

# Not CMAKE_INSTALL_LIBDIR: under /usr that is lib/<multiarch> on Debian, and
# systemd looks for units and users in lib/ itself.
set(WX_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
    "Where wx42@.service is installed (relative to the install prefix, or absolute)")
set(WX_SYSUSERS_DIR "lib/sysusers.d" CACHE STRING
    "Where the sysusers.d file for the user wx42 is installed (relative to the install prefix, or absolute)")

install(TARGETS wx42 brismon stationsim wx42-export wx42-archive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
          ${CMAKE_SOURCE_DIR}/station/README.md
          ${CMAKE_SOURCE_DIR}/station/1.cfg
          ${CMAKE_SOURCE_DIR}/station/t.cfg
          ${CMAKE_SOURCE_DIR}/station/kty.tab
          ${CMAKE_SOURCE_DIR}/station/baro.tab
          ${CMAKE_SOURCE_DIR}/station/hyg.tab
          ${CMAKE_SOURCE_DIR}/station/lux.tab
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wx42/station)

# What a user reads first, and who may do what with the programs.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# An example only: a rule in a udev directory would act on every machine the
# package lands on, and its vendor and product are placeholders anyway.
install(FILES ${CMAKE_SOURCE_DIR}/dist/99-wx42-receiver.rules DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/dist/wx42.sysusers.conf RENAME wx42.conf DESTINATION ${WX_SYSUSERS_DIR})

# The unit, the man pages and the example settings name installed paths. They
# are configured when installing, not when configuring, so that
# `cmake --install build --prefix DIR` writes DIR into them.
install(CODE "
  set(WX_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(WX_STAGING_DIR \"${CMAKE_BINARY_DIR}/install-configured\")
  set(WX_VERSION \"${PROJECT_VERSION}\")
  set(WX_BINDIR_IN \"${CMAKE_INSTALL_BINDIR}\")
  set(WX_DATADIR_IN \"${CMAKE_INSTALL_DATADIR}\")
  set(WX_DOCDIR_IN \"${CMAKE_INSTALL_DOCDIR}\")
  set(WX_MANDIR_IN \"${CMAKE_INSTALL_MANDIR}\")
  set(WX_UNITDIR_IN \"${WX_SYSTEMD_UNIT_DIR}\")
  set(WX_SYSUSERSDIR_IN \"${WX_SYSUSERS_DIR}\")
  set(WX_SYSCONFDIR_IN \"${CMAKE_INSTALL_SYSCONFDIR}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_configured.cmake)

# Where the install puts things, for scripts/check-install: one NAME=VALUE a
# line, directories as above.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-layout.txt CONTENT "prefix=${CMAKE_INSTALL_PREFIX}
version=${PROJECT_VERSION}
bindir=${CMAKE_INSTALL_BINDIR}
datadir=${CMAKE_INSTALL_DATADIR}
mandir=${CMAKE_INSTALL_MANDIR}
docdir=${CMAKE_INSTALL_DOCDIR}
unitdir=${WX_SYSTEMD_UNIT_DIR}
sysusersdir=${WX_SYSUSERS_DIR}
sysconfdir=${CMAKE_INSTALL_FULL_SYSCONFDIR}
")

if(WX_TESTS)
  # The install into a scratch directory, and the .deb built, installed into a
  # scratch root and removed again, checked (ctest -L install).
  add_test(NAME install_check COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR})
  add_test(NAME package_check COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
  # The installed unit's exposure as systemd-analyze rates it; 77 where it cannot.
  add_test(NAME unit_security COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-unit-security ${CMAKE_BINARY_DIR})
  # One at a time: all install from this build directory.
  set_tests_properties(install_check package_check unit_security PROPERTIES LABELS install TIMEOUT 300 RESOURCE_LOCK install)
  set_tests_properties(unit_security PROPERTIES SKIP_RETURN_CODE 77)
endif()
