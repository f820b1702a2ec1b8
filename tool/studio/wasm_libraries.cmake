# What the tool's rooms link, for their WebAssembly build (the studio):
# libimagequant and zlib compiled from Debian's source packages, which the
# set-up fetches (scripts/fetch-studio-sources) and this build unpacks and
# checks with dpkg-source, and nlohmann's JSON headers, which need nothing
# compiled. Nothing of them is kept in the repository.
enable_language(C)
set(PLACARD_STUDIO_SOURCES "" CACHE PATH
	"The folder with Debian's source packages of libimagequant and zlib (each .dsc and its tarballs)")

# placard_unpack_source(PACKAGE FILE VAR): Debian's source package PACKAGE
# unpacked (once) into the build folder, which VAR names; FILE is one of
# its files, to tell that it is there.
function(placard_unpack_source package file var)
	file(GLOB dsc "${PLACARD_STUDIO_SOURCES}/${package}_*.dsc")
	if(NOT dsc)
		message(FATAL_ERROR "No ${package} source package in '${PLACARD_STUDIO_SOURCES}' "
			"(scripts/fetch-studio-sources fetches it)")
	endif()
	list(GET dsc 0 dsc)
	set(folder ${PROJECT_BINARY_DIR}/${package})
	if(NOT EXISTS ${folder}/${file})
		file(REMOVE_RECURSE ${folder})
		# dpkg-source checks the tarballs against the checksums of the .dsc.
		execute_process(COMMAND dpkg-source --no-copy -x ${dsc} ${folder}
			RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
		if(NOT status EQUAL 0 OR NOT EXISTS ${folder}/${file})
			message(FATAL_ERROR "dpkg-source could not unpack ${dsc}")
		endif()
	endif()
	set(${var} ${folder} PARENT_SCOPE)
endfunction()

placard_unpack_source(libimagequant libimagequant.c liq)
add_library(placard_imagequant STATIC
	${liq}/blur.c ${liq}/kmeans.c ${liq}/libimagequant.c ${liq}/mediancut.c
	${liq}/mempool.c ${liq}/nearest.c ${liq}/pam.c)
target_include_directories(placard_imagequant PUBLIC ${liq})
# Its own code, compiled as Debian's build for amd64 does, with its SSE
# code (--enable-sse), whose floating point differs from its plain C in the
# last bits: emscripten gives the SSE intrinsics as WebAssembly's SIMD, and
# the palettes and the pixels mapped onto them come out as the tool's on a
# PC. Its check for SSE looks for the amd64 compiler's name. No warnings of
# ours.
target_compile_options(placard_imagequant PRIVATE -w -std=c99 -O3 -msimd128 -msse)
target_compile_definitions(placard_imagequant PRIVATE NDEBUG USE_SSE=1 __amd64=1)

# The JSON headers by themselves: the rest of the machine's include folder
# is not for WebAssembly.
find_path(PLACARD_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT PLACARD_NLOHMANN_INCLUDE)
	message(FATAL_ERROR "nlohmann/json.hpp is missing (Debian package nlohmann-json3-dev)")
endif()
set(jsonInclude ${PROJECT_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${jsonInclude})
file(CREATE_LINK ${PLACARD_NLOHMANN_INCLUDE}/nlohmann ${jsonInclude}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${jsonInclude})

# zlib, for the web page's Package (raw deflate, as the tool writes it on a
# PC: the same source gives the same bytes).
placard_unpack_source(zlib zlib.h zlibSource)
add_library(placard_zlib STATIC
	${zlibSource}/adler32.c ${zlibSource}/compress.c ${zlibSource}/crc32.c
	${zlibSource}/deflate.c ${zlibSource}/infback.c ${zlibSource}/inffast.c
	${zlibSource}/inflate.c ${zlibSource}/inftrees.c ${zlibSource}/trees.c
	${zlibSource}/uncompr.c ${zlibSource}/zutil.c)
target_include_directories(placard_zlib PUBLIC ${zlibSource})
target_compile_options(placard_zlib PRIVATE -w -O3)
add_library(ZLIB::ZLIB ALIAS placard_zlib)
