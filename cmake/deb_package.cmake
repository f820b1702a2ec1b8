# The Debian package of the tool: `cpack -G DEB` in the build folder (the
# `package` target; scripts/package does it in a Release build) makes
# placard_VERSION_amd64.deb with the tool, the Linux player and the players
# the tool carries, the manual page, the completions for bash, zsh and
# fish, the README and the examples, the copyright notes of what the tool
# links (cmake/deb/copyright) and a changelog. dpkg-shlibdeps gives the
# dependencies. Included by the top folder where the tool is built.
set(PLACARD_PACKAGE_MAINTAINER "Placard authors <placard@example.org>" CACHE STRING
	"The Maintainer field of the Debian package, and its changelog's signature")
set(PLACARD_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/placard)

# Debian keeps manual pages and changelogs compressed, without a date in
# the gzip header (-n), so that the same sources give the same package.
set(PLACARD_DEB_BUILD ${PROJECT_BINARY_DIR}/deb)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/changelog.in ${PLACARD_DEB_BUILD}/changelog @ONLY)
find_program(PLACARD_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PLACARD_DEB_BUILD}/placard.1.gz ${PLACARD_DEB_BUILD}/changelog.gz
	COMMAND ${PLACARD_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/tool/placard.1 > placard.1.gz
	COMMAND ${PLACARD_GZIP} -9 -n -c changelog > changelog.gz
	WORKING_DIRECTORY ${PLACARD_DEB_BUILD}
	DEPENDS ${PROJECT_SOURCE_DIR}/tool/placard.1 ${PLACARD_DEB_BUILD}/changelog
	COMMENT "Compressing the manual page and the changelog"
	VERBATIM)
add_custom_target(placard-compressed-docs ALL
	DEPENDS ${PLACARD_DEB_BUILD}/placard.1.gz ${PLACARD_DEB_BUILD}/changelog.gz)

install(FILES ${PLACARD_DEB_BUILD}/placard.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/tool/placard.bash
	DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME placard)
install(FILES ${PROJECT_SOURCE_DIR}/tool/placard.zsh
	DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions RENAME _placard)
install(FILES ${PROJECT_SOURCE_DIR}/tool/placard.fish
	DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/deb/copyright
	${PLACARD_DEB_BUILD}/changelog.gz DESTINATION ${PLACARD_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/document.txt ${PROJECT_SOURCE_DIR}/examples/page.txt
	${PROJECT_SOURCE_DIR}/examples/make_picture.cpp DESTINATION ${PLACARD_DOC_DIR}/examples)
if(TARGET sample)
	install(FILES ${PROJECT_BINARY_DIR}/examples/picture.png DESTINATION ${PLACARD_DOC_DIR}/examples)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME placard)
set(CPACK_PACKAGE_VENDOR "The Placard authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PLACARD_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PLACARD_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make self-presenting announcements in the manner of the DOS era")
# The long description, after the summary (CPack indents its lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "placard turns a picture, a document of text lines and a closing page of
coloured text into an announcement: one executable file that presents
them on an emulated PC screen of the CGA, EGA, VGA and super VGA era, in
a window, in a terminal or headless. It makes announcements for Linux,
Windows and DOS and single web pages, and describes, checks, unpacks,
previews and records them.")
# The tool is stripped (the players are already, and carry their length:
# stripping them again would move their Package). Their debug info stays
# out of the package.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Placard;Unspecified;/")
include(CPack)
