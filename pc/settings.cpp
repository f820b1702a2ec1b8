// The platform settings from the PLACARD_* environment variables, and the
// names of their values.
#include "pc/settings.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <map>

#include "pc/wide_text.h"
#endif

namespace placard {

namespace {

// Pairs a setting's text with its value. The tables fill the name from string literals, and
// choiceName relies on that: it hands out the bare character pointer, which needs a terminating
// zero and storage that outlives the call.
template <typename T>
struct Choice {
	std::string_view name{};
	T value{};
};

// Each setting's values by name, the default first; the display's are
// the list of the back ends, DISPLAY_KINDS (display/display.h).
constexpr Choice<Adapter> ADAPTER_CHOICES[] = {
    {"svga", Adapter::Svga}, {"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga}};
constexpr Choice<bool> MOUSE_CHOICES[] = {{"on", true}, {"off", false}};
constexpr Choice<Aspect> ASPECT_CHOICES[] = {{"monitor", Aspect::Monitor},
                                             {"square", Aspect::Square}};
constexpr Choice<Scale> SCALE_CHOICES[] = {
    {"sharp", Scale::Sharp}, {"nearest", Scale::Nearest}, {"integer", Scale::Integer}};
constexpr Choice<TerminalGraphics> TERMINAL_GRAPHICS_CHOICES[] = {
    {"auto", TerminalGraphics::Auto},
    {"sixel", TerminalGraphics::Sixel},
    {"kitty", TerminalGraphics::Kitty},
    {"blocks", TerminalGraphics::Blocks}};
constexpr Choice<TerminalText> TERMINAL_TEXT_CHOICES[] = {{"pixels", TerminalText::Pixels},
                                                          {"characters", TerminalText::Characters}};

// The choices: Choice<T>, or the like with a name and a value.
template <typename C, size_t N>
std::optional<decltype(C::value)> parseChoice(const C (&choices)[N], std::string_view name)
{
	// The match is exact, case included: "vga" finds Adapter::Vga, while "VGA" or "vga " finds
	// nothing.
	for (const auto &choice : choices)
		if (choice.name == name)
			return choice.value;
	return std::nullopt;
}

// Joins the names in table order, so reordering a table also changes the text of the messages.
template <typename C, size_t N>
std::string choiceNames(const C (&choices)[N])
{
	std::string names;
	for (size_t i = 0; i < N; ++i) {
		// The separator goes before each name but the first, and the last one gets " or ". With
		// four adapters, i = 1 and 2 add ", " and i = 3 adds " or ", giving "svga, vga, ega or
		// cga"; two names give just "on or off".
		if (i > 0)
			names += i + 1 == N ? " or " : ", ";
		names += choices[i].name;
	}
	return names;
}

// The reverse of parseChoice. The caller gets a pointer into the table's own text and must not
// free it; a value that the table lacks gives an empty string, never null.
template <typename C, size_t N>
const char *choiceName(const C (&choices)[N], decltype(C::value) value)
{
	for (const auto &choice : choices)
		if (choice.value == value)
			return choice.name.data();
	return "";
}

// Sets `out` from the variable when it holds one of `choices`; unset or
// empty keeps the default. Returns the message for any other value.
template <typename C, size_t N>
std::optional<std::string> readChoice(const EnvLookup &lookup, const char *variable,
                                      const C (&choices)[N], decltype(C::value) &out)
{
	const char *raw = lookup(variable);
	if (raw == nullptr || *raw == '\0')
		return std::nullopt;
	const std::string_view value(raw);
	// The condition tests whether a name matched, not the value itself: PLACARD_MOUSE=off parses
	// to an optional that holds false, which still enters the branch and stores false.
	if (const auto parsed = parseChoice(choices, value)) {
		out = *parsed;
		return std::nullopt;
	}
	// An empty optional means success here, so the text is returned only on failure, with `out`
	// left as it was. For example: PLACARD_MOUSE='maybe' is not allowed: use on or off.
	return std::string(variable) + "='" + std::string(value) + "' is not allowed: use " +
	       choiceNames(choices);
}

// Takes any non-empty text without checking that the path exists. The result is a copy, so it
// doesn't depend on how long the lookup's pointer stays valid.
std::optional<std::string> readPath(const EnvLookup &lookup, const char *variable)
{
	const char *raw = lookup(variable);
	if (raw == nullptr || *raw == '\0')
		return std::nullopt;
	return std::string(raw);
}

} // namespace

std::optional<std::string> readSettings(Settings &settings, const EnvLookup &lookup)
{
	// Collects into a fresh Settings, so an error part way leaves the caller's object untouched.
	// It also means that an unset variable gives the built-in default, not whatever the caller's
	// object held before.
	Settings read;
	if (auto error = readChoice(lookup, "PLACARD_DISPLAY", DISPLAY_KINDS, read.display))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_ADAPTER", ADAPTER_CHOICES, read.adapter))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_MOUSE", MOUSE_CHOICES, read.mouse))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_ASPECT", ASPECT_CHOICES, read.aspect))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_SCALE", SCALE_CHOICES, read.scale))
		return error;
	if (auto error = readChoice(lookup, "PLACARD_TERMINAL_GRAPHICS", TERMINAL_GRAPHICS_CHOICES,
	                            read.terminalGraphics))
		return error;
	if (auto error =
	        readChoice(lookup, "PLACARD_TERMINAL_TEXT", TERMINAL_TEXT_CHOICES, read.terminalText))
		return error;
	read.inputScript = readPath(lookup, "PLACARD_INPUT");
	read.snapshotDir = readPath(lookup, "PLACARD_SNAPSHOTS");
	settings = read;
	return std::nullopt;
}

std::optional<std::string> readSettingsFromEnvironment(Settings &settings)
{
#ifdef _WIN32
	// Windows keeps the environment in UTF-16; getenv would give it in the
	// ANSI code page, which cannot spell every folder name. Paths here are
	// UTF-8, as everywhere in the platform layer.
	std::map<std::string, std::string> values;
	// The lookup must return a pointer that outlives the lambda, so the map owns the converted
	// text. Its nodes stay put when other names are added, and it lives until readSettings has
	// returned.
	return readSettings(settings, [&values](const char *name) -> const char * {
		const wchar_t *value = _wgetenv(toWide(name).c_str());
		if (value == nullptr)
			return nullptr;
		return values.insert_or_assign(name, toUtf8(value)).first->second.c_str();
	});
#else
	return readSettings(settings,
	                    [](const char *name) -> const char * { return std::getenv(name); });
#endif
}

std::optional<DisplayKind> parseDisplayKind(std::string_view name)
{
	return parseChoice(DISPLAY_KINDS, name);
}

std::optional<Adapter> parseAdapter(std::string_view name)
{
	return parseChoice(ADAPTER_CHOICES, name);
}

// Test the result for presence before its value: "off" gives an optional holding false, an unknown
// name an empty one.
std::optional<bool> parseMouse(std::string_view name)
{
	return parseChoice(MOUSE_CHOICES, name);
}

std::optional<Aspect> parseAspect(std::string_view name)
{
	return parseChoice(ASPECT_CHOICES, name);
}

std::optional<Scale> parseScale(std::string_view name)
{
	return parseChoice(SCALE_CHOICES, name);
}

std::string displayKindNames()
{
	return choiceNames(DISPLAY_KINDS);
}

std::string adapterNames()
{
	return choiceNames(ADAPTER_CHOICES);
}

std::string mouseNames()
{
	return choiceNames(MOUSE_CHOICES);
}

std::string aspectNames()
{
	return choiceNames(ASPECT_CHOICES);
}

std::string scaleNames()
{
	return choiceNames(SCALE_CHOICES);
}

const char *displayKindName(DisplayKind kind)
{
	return choiceName(DISPLAY_KINDS, kind);
}

const char *adapterName(Adapter adapter)
{
	return choiceName(ADAPTER_CHOICES, adapter);
}

} // namespace placard
