// How the Windows window's keyboard messages become the codes that readKey
// gives.
#include "display/win32/private/key_map.h"

#include <array>

#include "pc/cp437.h"

namespace placard {

namespace {

struct VirtualKey {
	uint16_t vk;
	HostKey key;
};

// Windows' codes of the keys the rules know; F1 to F12 and the letters
// follow each other in its numbering. Windows has read the keypad by Num
// Lock already.
constexpr std::array<VirtualKey, 16> KEYS = {{
    {vk::ESCAPE, HostKey::Escape},
    {vk::RETURN, HostKey::Enter},
    {vk::BACK, HostKey::Backspace},
    {vk::TAB, HostKey::Tab},
    {vk::UP, HostKey::Up},
    {vk::DOWN, HostKey::Down},
    {vk::LEFT, HostKey::Left},
    {vk::RIGHT, HostKey::Right},
    {vk::HOME, HostKey::Home},
    {vk::END, HostKey::End},
    {vk::PRIOR, HostKey::PageUp},
    {vk::NEXT, HostKey::PageDown},
    {vk::INSERT, HostKey::Insert},
    {vk::DEL, HostKey::Delete},
    {vk::PAUSE, HostKey::Pause},
    {vk::CANCEL, HostKey::Break},
}};

HostKey hostKey(uint16_t key)
{
	if (key >= vk::F1 && key <= vk::F12)
		return hostFunctionKey(key - vk::F1 + 1);
	for (const VirtualKey &entry : KEYS)
		if (entry.vk == key)
			return entry.key;
	return HostKey::Other;
}

} // namespace

KeyAction mapVirtualKey(uint16_t key, KeyModifiers m)
{
	const char letter =
	    key >= vk::KEY_A && key <= vk::KEY_Z ? static_cast<char>(key - vk::KEY_A + 'a') : 0;
	return pcKeyAction(hostKey(key), letter, m,
	                   WindowKeys{.altEnterFullscreen = true, .altF4Closes = true});
}

std::vector<uint8_t> CharacterDecoder::take(uint16_t unit)
{
	char32_t c = unit;
	if (unit >= 0xD800 && unit <= 0xDBFF) {
		high_ = unit;
		return {};
	}
	if (unit >= 0xDC00 && unit <= 0xDFFF) {
		if (high_ == 0)
			return {};
		c = 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u);
	}
	high_ = 0;
	uint8_t code = 0;
	if (c < 32 || c == 127 || !unicodeToCp437(c, code))
		return {};
	return {code};
}

} // namespace placard
