// A headless machine with no input script, and a presentation on it, for
// tests that call the presentation's operations one by one.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "pc/settings.h"

namespace placard::test {

class MachineFixture {
public:
	explicit MachineFixture(std::vector<uint8_t> file = {});

	Machine &machine() { return *machine_; }
	GraphicsKit &kit() { return machine_->kit(); }
	TextConsole &console() { return machine_->console(); }
	Presentation &presentation() { return *presentation_; }

	// Puts `document` into the block buffer from position 0, as the stream
	// holds a document after its re-alignment.
	void loadDocument(std::string_view document);

private:
	Settings settings_;
	std::unique_ptr<Display> display_;
	std::unique_ptr<Machine> machine_;
	std::unique_ptr<Presentation> presentation_;
};

} // namespace placard::test
