// The PC's keyboard rules for the window displays: what a key with Shift,
// Ctrl and Alt gives the program, as the PC BIOS reads it.
#include "display/key_rules.h"

#include <array>

#include "platform/pc_keys.h"

namespace placard {

namespace {

// The PC BIOS scan codes of an extended key, alone (or with Shift) and with
// Ctrl.
struct ExtendedKey {
	HostKey key;
	uint8_t plain;
	uint8_t ctrl;
};

constexpr std::array<ExtendedKey, 10> NAVIGATION_KEYS = {{
    {HostKey::Up, scan::UP, scan::CTRL_UP},
    {HostKey::Down, scan::DOWN, scan::CTRL_DOWN},
    {HostKey::Left, scan::LEFT, scan::CTRL_LEFT},
    {HostKey::Right, scan::RIGHT, scan::CTRL_RIGHT},
    {HostKey::Home, scan::HOME, scan::CTRL_HOME},
    {HostKey::End, scan::END, scan::CTRL_END},
    {HostKey::PageUp, scan::PAGE_UP, scan::CTRL_PAGE_UP},
    {HostKey::PageDown, scan::PAGE_DOWN, scan::CTRL_PAGE_DOWN},
    {HostKey::Insert, scan::INSERT, scan::CTRL_INSERT},
    {HostKey::Delete, scan::DELETE, scan::CTRL_DELETE},
}};

} // namespace

KeyAction pcKeyAction(HostKey key, char letter, KeyModifiers m, WindowKeys window)
{
	const bool altAlone = m.alt && !m.ctrl;
	const bool ctrlAlone = m.ctrl && !m.alt;
	if (window.altEnterFullscreen && key == HostKey::Enter && altAlone)
		return {KeyActionKind::ToggleFullscreen, 0};
	if (window.altF4Closes && key == HostKey::F4 && altAlone)
		return {KeyActionKind::Close, 0};
	if (key == HostKey::Break || (m.ctrl && key == HostKey::Pause) || (ctrlAlone && letter == 'c'))
		return {KeyActionKind::CtrlBreak, 0};

	switch (key) {
	case HostKey::Escape:
		return {KeyActionKind::Character, charcode::ESC};
	case HostKey::Enter:
		return {KeyActionKind::Character, charcode::ENTER};
	case HostKey::Backspace:
		return {KeyActionKind::Character, charcode::BACKSPACE};
	case HostKey::Tab:
		if (m.shift)
			return {KeyActionKind::Extended, scan::SHIFT_TAB};
		return {KeyActionKind::Character, charcode::TAB};
	default:
		break;
	}

	if (key >= HostKey::F1 && key <= HostKey::F12) {
		const int number = static_cast<int>(key) - static_cast<int>(HostKey::F1) + 1;
		return {KeyActionKind::Extended, scan::functionKey(number, m.shift, m.ctrl, m.alt)};
	}
	for (const ExtendedKey &entry : NAVIGATION_KEYS) {
		if (entry.key == key)
			return {KeyActionKind::Extended, m.ctrl ? entry.ctrl : entry.plain};
	}
	if (ctrlAlone && letter >= 'a' && letter <= 'z')
		return {KeyActionKind::Character, static_cast<uint8_t>(letter - 'a' + 1)};
	return {};
}

} // namespace placard
