// placard-player: presents the Package appended behind its own executable.
// It takes no arguments (any given are ignored) and reads no configuration
// but the display settings of the platform layer.
#include <string>

#include "driver/driver.h"
#include "package/package_offset.h"
#include "package/presentation.h"
#include "platform/display_factory.h"
#include "platform/machine.h"
#include "platform/messages.h"

namespace {

// The slot that the build stamps with the player's own length.
struct OffsetSlot {
	char marker[placard::PACKAGE_OFFSET_MARKER_SIZE];
	uint32_t value;
};

[[gnu::used]] volatile OffsetSlot packageOffsetSlot = {
    {'P', 'L', 'A', 'C', 'A', 'R', 'D', '-', 'O', 'F', 'F', 'S', 'E', 'T', '-', '1'}, 0};

} // namespace

int main()
{
	placard::Settings settings;
	if (auto error = placard::readSettingsFromEnvironment(settings)) {
		placard::reportProblem(*error);
		return 2;
	}
	std::string error;
	auto display = placard::makeDisplay(settings, "", error);
	if (!display) {
		placard::reportProblem(error);
		return 2;
	}
	placard::Machine machine(settings, *display);
	const uint32_t packageOffset = packageOffsetSlot.value;
	return machine.run([packageOffset](placard::GraphicsKit &kit, placard::TextConsole &console) {
		placard::Presentation presentation(kit, console, packageOffset);
		placard::runPresentation(presentation);
	});
}
