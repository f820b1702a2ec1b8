# The DOS player, for `placard build --dos` and `placard dos`: dos/, a
# project of its own that compiles the presentation with g++ -m16 and
# links an MZ .EXE with GNU ld (dos/CMakeLists.txt), built in dos/ of this
# build tree. Included by the top folder. Sets PLACARD_DOS_PLAYER_EXE when
# there is one.
set(PLACARD_DOS_PLAYER_EXE "")
if(PLACARD_DOS_PLAYER STREQUAL "OFF" OR CMAKE_CROSSCOMPILING)
	return()
endif()

# g++ -m16 needs the 32-bit library headers of g++-multilib.
find_program(PLACARD_DOS_CXX NAMES g++-12 g++)
set(PLACARD_DOS_TOOLCHAIN OFF)
if(PLACARD_DOS_CXX)
	execute_process(
		COMMAND ${PLACARD_DOS_CXX} -m16 -std=c++20 -ffreestanding -x c++ -fsyntax-only -
		INPUT_FILE ${PROJECT_SOURCE_DIR}/cmake/dos_toolchain_check.cpp
		RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
	if(result EQUAL 0)
		set(PLACARD_DOS_TOOLCHAIN ON)
	endif()
endif()
if(NOT PLACARD_DOS_TOOLCHAIN)
	set(missing "g++ -m16 with the 32-bit C++ headers (Debian's g++-multilib)")
	if(PLACARD_DOS_PLAYER STREQUAL "ON")
		message(FATAL_ERROR "PLACARD_DOS_PLAYER is ON, but ${missing} is missing")
	endif()
	message(STATUS "No DOS player in this build: ${missing} is missing")
	return()
endif()

include(ExternalProject)
set(PLACARD_DOS_BUILD ${PROJECT_BINARY_DIR}/dos)
set(PLACARD_DOS_PLAYER_EXE ${PLACARD_DOS_BUILD}/placard-player.exe)
# The DOS build takes this build's generator. One that an earlier
# configure made with another (CMake refuses to change it) is made anew.
if(EXISTS ${PLACARD_DOS_BUILD}/CMakeCache.txt)
	file(STRINGS ${PLACARD_DOS_BUILD}/CMakeCache.txt dosGenerator REGEX "^CMAKE_GENERATOR:INTERNAL=")
	if(NOT dosGenerator STREQUAL "CMAKE_GENERATOR:INTERNAL=${CMAKE_GENERATOR}")
		file(REMOVE_RECURSE ${PLACARD_DOS_BUILD})
	endif()
endif()
# Built by ExternalProject's own command, which leaves the number of jobs
# to this build's tool: make's jobs through $(MAKE) under make, else
# `cmake --build` (and CMAKE_BUILD_PARALLEL_LEVEL where it is set).
ExternalProject_Add(placard-dos-player
	SOURCE_DIR ${PROJECT_SOURCE_DIR}/dos
	BINARY_DIR ${PLACARD_DOS_BUILD}
	CMAKE_ARGS
		-DPLACARD_WERROR=${PLACARD_WERROR}
		-DPLACARD_DOS_CXX=${PLACARD_DOS_CXX}
	BUILD_ALWAYS ON
	INSTALL_COMMAND ""
	BUILD_BYPRODUCTS ${PLACARD_DOS_PLAYER_EXE}
	STEP_TARGETS build)
