// How the window's keyboard events become the codes that readKey gives.
#include "display/sdl/private/key_map.h"

#include <array>

#include "display/key_rules.h"
#include "pc/cp437.h"

namespace placard {

namespace {

struct SdlKey {
	SDL_Keycode sdl;
	HostKey key;
};

// SDL's codes of the keys the rules know; F1 to F12 and the letters follow
// each other in SDL's numbering.
constexpr std::array<SdlKey, 16> KEYS = {{
    {SDLK_ESCAPE, HostKey::Escape},
    {SDLK_RETURN, HostKey::Enter},
    {SDLK_KP_ENTER, HostKey::Enter},
    {SDLK_BACKSPACE, HostKey::Backspace},
    {SDLK_TAB, HostKey::Tab},
    {SDLK_UP, HostKey::Up},
    {SDLK_DOWN, HostKey::Down},
    {SDLK_LEFT, HostKey::Left},
    {SDLK_RIGHT, HostKey::Right},
    {SDLK_HOME, HostKey::Home},
    {SDLK_END, HostKey::End},
    {SDLK_PAGEUP, HostKey::PageUp},
    {SDLK_PAGEDOWN, HostKey::PageDown},
    {SDLK_INSERT, HostKey::Insert},
    {SDLK_DELETE, HostKey::Delete},
    {SDLK_PAUSE, HostKey::Pause},
}};

// The keypad with Num Lock off: the grey keys, which the BIOS reads the
// same way. With Num Lock on it types digits, which come as text.
constexpr std::array<SdlKey, 10> KEYPAD_KEYS = {{
    {SDLK_KP_8, HostKey::Up},
    {SDLK_KP_2, HostKey::Down},
    {SDLK_KP_4, HostKey::Left},
    {SDLK_KP_6, HostKey::Right},
    {SDLK_KP_7, HostKey::Home},
    {SDLK_KP_1, HostKey::End},
    {SDLK_KP_9, HostKey::PageUp},
    {SDLK_KP_3, HostKey::PageDown},
    {SDLK_KP_0, HostKey::Insert},
    {SDLK_KP_PERIOD, HostKey::Delete},
}};

template <std::size_t N>
HostKey find(const std::array<SdlKey, N> &table, SDL_Keycode sdl)
{
	for (const SdlKey &entry : table)
		if (entry.sdl == sdl)
			return entry.key;
	return HostKey::Other;
}

HostKey hostKey(SDL_Keycode sdl, bool numLock)
{
	if (sdl >= SDLK_F1 && sdl <= SDLK_F12)
		return hostFunctionKey(static_cast<int>(sdl - SDLK_F1) + 1);
	HostKey key = find(KEYS, sdl);
	if (key == HostKey::Other && !numLock)
		key = find(KEYPAD_KEYS, sdl);
	return key;
}

} // namespace

KeyAction mapKeyDown(SDL_Keycode key, uint16_t modifiers)
{
	const KeyModifiers m{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0,
	                     (modifiers & KMOD_ALT) != 0};
	const char letter = key >= SDLK_a && key <= SDLK_z ? static_cast<char>(key) : 0;
	return pcKeyAction(hostKey(key, (modifiers & KMOD_NUM) != 0), letter, m,
	                   WindowKeys{.altEnterFullscreen = true});
}

std::vector<uint8_t> mapTextInput(const char *utf8)
{
	std::vector<uint8_t> codes;
	if (utf8 == nullptr)
		return codes;
	const auto *p = reinterpret_cast<const unsigned char *>(utf8);
	while (*p != 0) {
		const unsigned char lead = *p;
		int length = 0;
		char32_t c = 0;
		if (lead < 0x80) {
			length = 1;
			c = lead;
		} else if ((lead & 0xE0) == 0xC0) {
			length = 2;
			c = lead & 0x1Fu;
		} else if ((lead & 0xF0) == 0xE0) {
			length = 3;
			c = lead & 0x0Fu;
		} else if ((lead & 0xF8) == 0xF0) {
			length = 4;
			c = lead & 0x07u;
		} else {
			++p; // a stray continuation byte or an invalid lead
			continue;
		}
		int taken = 1;
		while (taken < length && (p[taken] & 0xC0) == 0x80) {
			c = (c << 6) | (p[taken] & 0x3Fu);
			++taken;
		}
		p += taken;
		if (taken < length)
			continue; // cut short
		static constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
		if (c < SMALLEST[static_cast<size_t>(length)] || c > 0x10FFFF ||
		    (c >= 0xD800 && c <= 0xDFFF))
			continue; // overlong or not a character
		uint8_t code = 0;
		if (c >= 32 && c != 127 && unicodeToCp437(c, code))
			codes.push_back(code);
	}
	return codes;
}

} // namespace placard
