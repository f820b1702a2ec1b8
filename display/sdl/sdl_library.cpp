// Loading libSDL2 at run time: dlopen of its soname, then the address of
// every function that the window display calls.
#include "display/sdl/private/sdl_library.h"

#include <dlfcn.h>

namespace placard {

namespace {

struct LoadedSdl {
	SdlFunctions functions;
	std::string error; // empty once loaded
};

LoadedSdl load()
{
	LoadedSdl loaded;
	void *library = dlopen(SDL_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr) {
		loaded.error = std::string("the window display needs the library ") + SDL_LIBRARY_NAME +
		               " (SDL 2, Debian's package libsdl2-2.0-0), which cannot be loaded here";
		return loaded;
	}
	std::string missing;
#define PLACARD_SDL_LOOKUP(name)                                                                   \
	loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));            \
	if (loaded.functions.name == nullptr && missing.empty())                                       \
		missing = #name;
	PLACARD_SDL_FUNCTIONS(PLACARD_SDL_LOOKUP)
#undef PLACARD_SDL_LOOKUP
	if (!missing.empty()) {
		// An SDL 2 too old for the window display: leave it loaded, unused.
		loaded.functions = SdlFunctions{};
		loaded.error = std::string("the window display needs SDL 2.0.12 or later: ") +
		               SDL_LIBRARY_NAME + " has no " + missing;
	}
	return loaded;
}

const LoadedSdl &loadedSdl()
{
	static const LoadedSdl loaded = load();
	return loaded;
}

} // namespace

bool loadSdlLibrary(std::string &error)
{
	const LoadedSdl &loaded = loadedSdl();
	if (!loaded.error.empty()) {
		error = loaded.error;
		return false;
	}
	return true;
}

const SdlFunctions &sdlFunctions()
{
	return loadedSdl().functions;
}

} // namespace placard
