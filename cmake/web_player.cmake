# The web player, for `placard html` and `placard build --html`: the core
# and the web display compiled to WebAssembly by emscripten, in a build of
# its own (web/ in this build tree, configured through emcmake, as
# scripts/web-build does for work on the web player alone). Included by the
# top folder when the tool is built. Sets PLACARD_WEB_PLAYER_PAGE to the
# page template when there is one; the tool carries it, and a change to the
# web player's sources rebuilds it and the tool in the same build.
set(PLACARD_WEB_PLAYER_PAGE "")
set(PLACARD_WEB_PLAYER_TARGET "")
set(PLACARD_STUDIO_MODULE "")
set(PLACARD_WEB_PLAYER AUTO CACHE STRING
	"Build the web player for placard html with emscripten: AUTO (where emscripten is installed), ON or OFF")
set_property(CACHE PLACARD_WEB_PLAYER PROPERTY STRINGS AUTO ON OFF)
if(PLACARD_WEB_PLAYER STREQUAL "OFF" OR NOT PLACARD_BUILD_TOOL OR CMAKE_CROSSCOMPILING)
	return()
endif()

find_program(PLACARD_EMCMAKE emcmake)
find_program(PLACARD_EMCC emcc)
if(NOT PLACARD_EMCMAKE OR NOT PLACARD_EMCC)
	if(PLACARD_WEB_PLAYER STREQUAL "ON")
		message(FATAL_ERROR "PLACARD_WEB_PLAYER is ON, but emscripten (Debian's emscripten) is missing")
	endif()
	message(STATUS "No web player in this build: emscripten (Debian's emscripten) is missing")
	return()
endif()

# The page's tools from npm (esbuild, fflate), which the scripts install
# from display/web/package.json into web-tools/ of this build.
set(PLACARD_WEB_TOOLS ${PROJECT_BINARY_DIR}/web-tools/node_modules)
if(NOT EXISTS ${PLACARD_WEB_TOOLS}/esbuild/package.json OR NOT EXISTS ${PLACARD_WEB_TOOLS}/fflate/package.json)
	set(why "esbuild and fflate from npm are not in ${PLACARD_WEB_TOOLS} (the scripts install them: scripts/test, scripts/web-build)")
	if(PLACARD_WEB_PLAYER STREQUAL "ON")
		message(FATAL_ERROR "PLACARD_WEB_PLAYER is ON, but ${why}")
	endif()
	message(STATUS "No web player in this build: ${why}")
	return()
endif()

# The studio's module is built with it, where Debian's sources of
# libimagequant and zlib have been fetched (scripts/fetch-studio-sources):
# sets PLACARD_STUDIO_MODULE to the module's script, its .wasm beside it.
set(PLACARD_STUDIO_SOURCES ${PROJECT_BINARY_DIR}/studio-sources CACHE PATH
	"The folder with Debian's source packages of libimagequant and zlib, for the studio")
file(GLOB imagequantDsc "${PLACARD_STUDIO_SOURCES}/libimagequant_*.dsc")
file(GLOB zlibDsc "${PLACARD_STUDIO_SOURCES}/zlib_*.dsc")
find_program(PLACARD_DPKG_SOURCE dpkg-source)
set(studio OFF)
if(NOT imagequantDsc OR NOT zlibDsc)
	message(STATUS "No studio in this build: the sources of libimagequant and zlib are not in "
		"${PLACARD_STUDIO_SOURCES} (scripts/fetch-studio-sources fetches them)")
elseif(NOT PLACARD_DPKG_SOURCE)
	message(STATUS "No studio in this build: dpkg-source (Debian package dpkg-dev) is missing")
else()
	set(studio ON)
endif()

include(ExternalProject)
set(PLACARD_WEB_BUILD ${PROJECT_BINARY_DIR}/web)
set(studioFiles)
if(studio)
	set(PLACARD_STUDIO_MODULE ${PLACARD_WEB_BUILD}/tool/studio/placard-studio.js)
	set(studioFiles ${PLACARD_STUDIO_MODULE} ${PLACARD_WEB_BUILD}/tool/studio/placard-studio.wasm)
endif()
set(PLACARD_WEB_PLAYER_PAGE ${PLACARD_WEB_BUILD}/player/web/placard-web-page.html)
set(PLACARD_WEB_PLAYER_TARGET placard-web-player-build)
# Debian's emscripten finds its node modules through NODE_PATH.
set(PLACARD_WEB_ENV ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs")
# Its own build: the host's flags and sanitizers do not apply to it. Built
# every time (ninja there finds quickly that nothing changed), since its
# sources are this project's own.
ExternalProject_Add(${PLACARD_WEB_PLAYER_TARGET}
	SOURCE_DIR ${PROJECT_SOURCE_DIR}
	BINARY_DIR ${PLACARD_WEB_BUILD}
	CONFIGURE_COMMAND ${PLACARD_WEB_ENV} ${PLACARD_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR>
		-B <BINARY_DIR> -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLACARD_WERROR=${PLACARD_WERROR}
		-DPLACARD_VGABIOS=${PLACARD_VGABIOS} -DPLACARD_WEB_TOOLS=${PLACARD_WEB_TOOLS}
		-DPLACARD_STUDIO=${studio} -DPLACARD_STUDIO_SOURCES=${PLACARD_STUDIO_SOURCES}
	BUILD_COMMAND ${PLACARD_WEB_ENV} ${CMAKE_COMMAND} --build <BINARY_DIR> -j 4
	BUILD_ALWAYS ON
	INSTALL_COMMAND ""
	BUILD_BYPRODUCTS ${PLACARD_WEB_PLAYER_PAGE} ${studioFiles})
