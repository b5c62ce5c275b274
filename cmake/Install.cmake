# What `cmake --install` puts where (GNUInstallDirs): gridmint, the two
# libraries with their sonames, the public headers, a CMake package
# (find_package(Sheetforge): Sheetforge::sheetforge, Sheetforge::quillon),
# pkg-config files, the man page and the shipped examples. debian/ packages
# the same install tree.
include(CMakePackageConfigHelpers)

# Installed, gridmint finds the engine in the library folder relative to its
# own real location; the engine finds the grouping library beside itself.
set_target_properties(gridmint PROPERTIES INSTALL_RPATH "${SHEETFORGE_PROGRAM_RPATH}")

install(TARGETS gridmint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS sheetforge quillon EXPORT SheetforgeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(SHEETFORGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Sheetforge)
install(EXPORT SheetforgeTargets NAMESPACE Sheetforge:: DESTINATION ${SHEETFORGE_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SheetforgeConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/SheetforgeConfig.cmake INSTALL_DESTINATION ${SHEETFORGE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/SheetforgeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/SheetforgeConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/SheetforgeConfigVersion.cmake
  DESTINATION ${SHEETFORGE_CMAKE_DIR})

# The pkg-config files name their prefix relative to their own folder, so the
# installed tree works wherever it is put (a package installs to /usr).
set(SHEETFORGE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH SHEETFORGE_PKGCONFIG_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" SHEETFORGE_PKGCONFIG_TO_PREFIX "${SHEETFORGE_PKGCONFIG_TO_PREFIX}")
foreach(library sheetforge quillon)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${library}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${library}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${library}.pc DESTINATION ${SHEETFORGE_PKGCONFIG_DIR})
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/docs/gridmint.1)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/gridmint.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${SHEETFORGE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${SHEETFORGE_INSTALL_DOCDIR})
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${SHEETFORGE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
endif()
