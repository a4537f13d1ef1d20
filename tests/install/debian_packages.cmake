# The Debian packages as dpkg-buildpackage builds them from this source, once for all the package
# tests (the DebianPackage suite), and built again elsewhere to see that they come out the same.
# Each build is kept until a source file changes. The sanitizer's build checks memory, and the
# packages build without it: they are built and checked in the plain build only.
set(MURVEX_PACKAGES_DIR ${PROJECT_BINARY_DIR}/debian-packages)
if(NOT MURVEX_SANITIZE AND NOT MURVEX_FUZZ AND MURVEX_WITH_WINDOW)
  set(build_packages ${CMAKE_CURRENT_SOURCE_DIR}/install/build_debian_packages)
  add_test(NAME DebianPackagesBuilt
           COMMAND ${build_packages} ${PROJECT_SOURCE_DIR} ${MURVEX_PACKAGES_DIR})
  # Two builds of the same source, in folders of other names, with the build machine's clock
  # three days apart, give the same bytes.
  add_test(NAME DebianPackagesReproducible
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/check_reproducible ${PROJECT_SOURCE_DIR}
                   ${MURVEX_PACKAGES_DIR} ${PROJECT_BINARY_DIR}/debian-packages-again)
  # A build takes about half a minute on 15 cores; a machine of 2, busy with the other tests,
  # may take ten times that. Each compiles with half the processors, which ctest counts as taken,
  # so that the timed tests running beside it keep the rest.
  cmake_host_system_information(RESULT processors QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR package_jobs "(${processors} + 1) / 2")
  set_tests_properties(DebianPackagesBuilt DebianPackagesReproducible PROPERTIES
                       TIMEOUT 1200 SKIP_RETURN_CODE 77 PROCESSORS ${package_jobs}
                       ENVIRONMENT MURVEX_PACKAGE_JOBS=${package_jobs})
  # The two builds are the longest tests by far: they start first, side by side, so that the
  # short ones fill in around them rather than leave them running alone at the end.
  set_tests_properties(DebianPackagesBuilt DebianPackagesReproducible PROPERTIES COST 1000)
  set_tests_properties(DebianPackagesBuilt PROPERTIES FIXTURES_SETUP murvex_debian_packages)
endif()
