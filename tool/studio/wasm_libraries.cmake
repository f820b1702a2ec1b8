# What the tool's rooms link, for their WebAssembly build (the studio):
# libimagequant compiled from Debian's source package, which the set-up
# fetches (scripts/fetch-imagequant-source) and this build unpacks and
# checks with dpkg-source, and nlohmann's JSON headers, which need nothing
# compiled. Nothing of either is kept in the repository.
enable_language(C)
set(PLACARD_IMAGEQUANT_SOURCE "" CACHE PATH
	"The folder with Debian's libimagequant source package (its .dsc and tarballs)")
file(GLOB dsc "${PLACARD_IMAGEQUANT_SOURCE}/libimagequant_*.dsc")
if(NOT dsc)
	message(FATAL_ERROR "No libimagequant source package in '${PLACARD_IMAGEQUANT_SOURCE}' "
		"(scripts/fetch-imagequant-source fetches it)")
endif()
list(GET dsc 0 dsc)
set(liq ${PROJECT_BINARY_DIR}/libimagequant)
if(NOT EXISTS ${liq}/libimagequant.c)
	file(REMOVE_RECURSE ${liq})
	# dpkg-source checks the tarballs against the checksums of the .dsc.
	execute_process(COMMAND dpkg-source --no-copy -x ${dsc} ${liq}
		RESULT_VARIABLE status OUTPUT_QUIET)
	if(NOT status EQUAL 0 OR NOT EXISTS ${liq}/libimagequant.c)
		message(FATAL_ERROR "dpkg-source could not unpack ${dsc}")
	endif()
endif()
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
