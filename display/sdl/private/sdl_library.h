// libSDL2, loaded when the window display starts rather than linked: the
// player then needs no library but glibc's, and presents headless or in a
// terminal where SDL2 is not installed.
//
// Every SDL function that the window display calls is named once in
// PLACARD_SDL_FUNCTIONS below. To call another one, add its name there, in
// alphabetical order; its type comes from SDL's own header. The display's
// code keeps calling SDL_Xxx(...) as usual: inside namespace placard each
// listed name is an object that calls through the loaded library, and it
// hides SDL's own declaration. A call to an SDL function missing from the
// list is an undefined reference when the program is linked, since libSDL2
// is not linked.
#pragma once

#include <SDL.h>

#include <string>

#define PLACARD_SDL_FUNCTIONS(X)                                                                   \
	X(SDL_CloseAudioDevice)                                                                        \
	X(SDL_CreateRenderer)                                                                          \
	X(SDL_CreateTexture)                                                                           \
	X(SDL_CreateWindow)                                                                            \
	X(SDL_Delay)                                                                                   \
	X(SDL_DestroyRenderer)                                                                         \
	X(SDL_DestroyTexture)                                                                          \
	X(SDL_DestroyWindow)                                                                           \
	X(SDL_GL_GetProcAddress)                                                                       \
	X(SDL_GetCurrentDisplayMode)                                                                   \
	X(SDL_GetCurrentVideoDriver)                                                                   \
	X(SDL_GetDisplayBounds)                                                                        \
	X(SDL_GetDisplayUsableBounds)                                                                  \
	X(SDL_GetError)                                                                                \
	X(SDL_GetHint)                                                                                 \
	X(SDL_GetQueuedAudioSize)                                                                      \
	X(SDL_GetRendererInfo)                                                                         \
	X(SDL_GetRendererOutputSize)                                                                   \
	X(SDL_GetWindowDisplayIndex)                                                                   \
	X(SDL_GetWindowFlags)                                                                          \
	X(SDL_GetWindowSize)                                                                           \
	X(SDL_Init)                                                                                    \
	X(SDL_InitSubSystem)                                                                           \
	X(SDL_OpenAudioDevice)                                                                         \
	X(SDL_PauseAudioDevice)                                                                        \
	X(SDL_PollEvent)                                                                               \
	X(SDL_QueueAudio)                                                                              \
	X(SDL_Quit)                                                                                    \
	X(SDL_RaiseWindow)                                                                             \
	X(SDL_RenderClear)                                                                             \
	X(SDL_RenderCopy)                                                                              \
	X(SDL_RenderPresent)                                                                           \
	X(SDL_RenderTargetSupported)                                                                   \
	X(SDL_SetHint)                                                                                 \
	X(SDL_SetRelativeMouseMode)                                                                    \
	X(SDL_SetRenderDrawColor)                                                                      \
	X(SDL_SetRenderTarget)                                                                         \
	X(SDL_SetTextureBlendMode)                                                                     \
	X(SDL_SetTextureScaleMode)                                                                     \
	X(SDL_SetWindowFullscreen)                                                                     \
	X(SDL_SetWindowMinimumSize)                                                                    \
	X(SDL_SetWindowPosition)                                                                       \
	X(SDL_SetWindowSize)                                                                           \
	X(SDL_ShowCursor)                                                                              \
	X(SDL_ShowWindow)                                                                              \
	X(SDL_UpdateTexture)                                                                           \
	X(SDL_WaitEventTimeout)                                                                        \
	X(SDL_WasInit)

namespace placard {

// The soname that the window display loads.
inline constexpr const char *SDL_LIBRARY_NAME = "libSDL2-2.0.so.0";

// The addresses of the listed functions in the loaded library.
struct SdlFunctions {
#define PLACARD_SDL_POINTER(name) decltype(&::name) name = nullptr;
	PLACARD_SDL_FUNCTIONS(PLACARD_SDL_POINTER)
#undef PLACARD_SDL_POINTER
};

// Loads libSDL2 once for the process (a library, once loaded, stays for the
// whole process). False, with a message that names the library or the
// function it lacks, where it cannot be loaded; every later call gives the
// same answer.
bool loadSdlLibrary(std::string &error);

// The loaded functions; only valid after loadSdlLibrary succeeded.
const SdlFunctions &sdlFunctions();

namespace sdl_library_detail {

// Takes the function's own parameter types, so that arguments convert at
// the call as they would in a direct call.
template <typename Function, Function SdlFunctions::*Member>
struct SdlCall;

template <typename Result, typename... Parameters, Result (*SdlFunctions::*Member)(Parameters...)>
struct SdlCall<Result (*)(Parameters...), Member> {
	Result operator()(Parameters... args) const { return (sdlFunctions().*Member)(args...); }
};

} // namespace sdl_library_detail

// SDL_Xxx(...) in namespace placard finds these objects before SDL's own
// functions (an object also turns off argument-dependent lookup, so that
// SDL's declaration is never chosen).
#define PLACARD_SDL_CALL(name)                                                                     \
	inline constexpr sdl_library_detail::SdlCall<decltype(&::name), &SdlFunctions::name> name{};
PLACARD_SDL_FUNCTIONS(PLACARD_SDL_CALL)
#undef PLACARD_SDL_CALL

} // namespace placard
