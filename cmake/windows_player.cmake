# The Windows player, for `placard build --windows` and `placard exe`: the
# player's sources built again for 64-bit Windows with mingw-w64, in a build
# of its own (windows/ in this build tree, with cmake/mingw-w64-x86_64.cmake),
# stamped with this build's placard-stamp. Included by the top folder when
# the tool is built. Sets PLACARD_WINDOWS_PLAYER_EXE when there is one.
set(PLACARD_WINDOWS_PLAYER_EXE "")
if(PLACARD_WINDOWS_PLAYER STREQUAL "OFF" OR NOT PLACARD_BUILD_TOOL OR CMAKE_CROSSCOMPILING)
	return()
endif()

find_program(PLACARD_MINGW_CXX x86_64-w64-mingw32-g++-posix)
set(missing "")
if(NOT PLACARD_MINGW_CXX)
	list(APPEND missing "x86_64-w64-mingw32-g++-posix (Debian's g++-mingw-w64-x86-64-posix)")
endif()
if(missing)
	list(JOIN missing " and " missing)
	if(PLACARD_WINDOWS_PLAYER STREQUAL "ON")
		message(FATAL_ERROR "PLACARD_WINDOWS_PLAYER is ON, but ${missing} is missing")
	endif()
	message(STATUS "No Windows player in this build: ${missing} is missing")
	return()
endif()

include(ExternalProject)
set(PLACARD_WINDOWS_BUILD ${PROJECT_BINARY_DIR}/windows)
set(PLACARD_WINDOWS_PLAYER_EXE ${PLACARD_WINDOWS_BUILD}/player/placard-player.exe)
# Its own build: the host's flags and sanitizers do not apply to it. Built
# every time (ninja there finds quickly that nothing changed), since its
# sources are this project's own.
ExternalProject_Add(placard-windows-player
	SOURCE_DIR ${PROJECT_SOURCE_DIR}
	BINARY_DIR ${PLACARD_WINDOWS_BUILD}
	CMAKE_GENERATOR Ninja
	CMAKE_ARGS
		-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
		-DCMAKE_BUILD_TYPE=MinSizeRel
		-DPLACARD_WERROR=${PLACARD_WERROR}
		-DPLACARD_VGABIOS=${PLACARD_VGABIOS}
		-DPLACARD_STAMP=$<TARGET_FILE:placard-stamp>
	BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target placard-player -j 4
	BUILD_ALWAYS ON
	INSTALL_COMMAND ""
	BUILD_BYPRODUCTS ${PLACARD_WINDOWS_PLAYER_EXE}
	DEPENDS placard-stamp
	STEP_TARGETS build)
