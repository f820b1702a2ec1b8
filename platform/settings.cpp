// The platform settings from the PLACARD_* environment variables, and which
// video modes each adapter offers.
#include "platform/settings.h"

#include <cstdlib>
#include <string_view>

namespace placard {

namespace {

// Reads the settings through a lookup function, so the same code serves the real environment and
// any substitute a caller passes in. readSettings checks each variable with a fixed set of values
// against its table of Choice entries, takes the two paths as they are, and stops at the first bad
// value. adapterHasMode stands apart: it answers from its arguments alone.
template <typename T>
struct Choice {
	std::string_view name{};
	T value{};
};

// Sets `out` from the variable when it holds one of `choices`; unset or
// empty keeps the default. Returns the message for any other value.
template <typename T, size_t N>
std::optional<std::string> readChoice(const EnvLookup &lookup, const char *variable,
                                      const Choice<T> (&choices)[N], T &out)
{
	const char *raw = lookup(variable);
	if (raw == nullptr || *raw == '\0')
		return std::nullopt;
	const std::string_view value(raw);
	// The comparison is exact, so case and surrounding spaces matter: "VGA" does not match "vga".
	for (const auto &choice : choices) {
		if (choice.name == value) {
			out = choice.value;
			return std::nullopt;
		}
	}
	std::string message =
	    std::string(variable) + "='" + std::string(value) + "' is not allowed: use ";
	// Lists the names in table order, with "or" before the last: PLACARD_MOUSE=yes gives
	// "PLACARD_MOUSE='yes' is not allowed: use on or off".
	for (size_t i = 0; i < N; ++i) {
		if (i > 0)
			message += i + 1 == N ? " or " : ", ";
		message += choices[i].name;
	}
	return message;
}

std::optional<std::string> readPath(const EnvLookup &lookup, const char *variable)
{
	const char *raw = lookup(variable);
	if (raw == nullptr || *raw == '\0')
		return std::nullopt;
	// Copied into a string of its own, so the setting does not depend on how long the lookup's
	// pointer stays valid. Whether the path exists is not checked here.
	return std::string(raw);
}

constexpr Choice<DisplayKind> DISPLAY_CHOICES[] = {{"auto", DisplayKind::Auto},
                                                   {"sdl", DisplayKind::Sdl},
                                                   {"terminal", DisplayKind::Terminal},
                                                   {"headless", DisplayKind::Headless}};
constexpr Choice<Adapter> ADAPTER_CHOICES[] = {
    {"svga", Adapter::Svga}, {"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga}};
constexpr Choice<bool> MOUSE_CHOICES[] = {{"on", true}, {"off", false}};
constexpr Choice<Aspect> ASPECT_CHOICES[] = {{"monitor", Aspect::Monitor},
                                             {"square", Aspect::Square}};

} // namespace

std::optional<std::string> readSettings(Settings &settings, const EnvLookup &lookup)
{
	// Filled first and copied out only at the end, so on an error the caller's settings stay as
	// they were. Variables that are unset leave the defaults of Settings in place, whatever the
	// caller's object held before.
	Settings read;
	if (auto error = readChoice(lookup, "PLACARD_DISPLAY", DISPLAY_CHOICES, read.display))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_ADAPTER", ADAPTER_CHOICES, read.adapter))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_MOUSE", MOUSE_CHOICES, read.mouse))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_ASPECT", ASPECT_CHOICES, read.aspect))
		return error;
	read.inputScript = readPath(lookup, "PLACARD_INPUT");
	read.snapshotDir = readPath(lookup, "PLACARD_SNAPSHOTS");
	settings = read;
	return std::nullopt;
}

std::optional<std::string> readSettingsFromEnvironment(Settings &settings)
{
	return readSettings(settings,
	                    [](const char *name) -> const char * { return std::getenv(name); });
}

bool adapterHasMode(Adapter adapter, int mode)
{
	// Each adapter also has the modes of those below it, so one number compared with a minimum is
	// enough. Ega has level 1: mode 16 needs 1 and is accepted, mode 17 needs 2 and is refused.
	int level = 0; // how far up the adapter goes: cga 0, ega 1, vga 2, svga 3
	switch (adapter) {
	case Adapter::Cga:
		level = 0;
		break;
	case Adapter::Ega:
		level = 1;
		break;
	case Adapter::Vga:
		level = 2;
		break;
	case Adapter::Svga:
		level = 3;
		break;
	}
	if (mode >= 4 && mode <= 6)
		return true;
	if (mode == 13 || mode == 14 || mode == 16)
		return level >= 1;
	if (mode >= 17 && mode <= 23)
		return level >= 2;
	if (mode >= 24 && mode <= 29)
		return level >= 3;
	// Any other number is refused for every adapter, including text mode 3 and the gaps such as
	// 15.
	return false;
}

} // namespace placard
