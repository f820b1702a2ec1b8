// The headless machine of the operation-level tests.
#include "support/machine_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "display/display_factory.h"

namespace placard::test {

MachineFixture::MachineFixture(std::vector<uint8_t> file)
{
	// The order matters: the machine is built on the display, and the presentation on the
	// machine's kit and console.
	settings_.display = DisplayKind::Headless;
	std::string error;
	display_ = makeHeadlessDisplay(settings_, error);
	if (!display_)
		throw std::runtime_error(error);
	ProgramImage image;
	image.path = "package";
	image.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(file));
	machine_ = std::make_unique<Machine>(settings_, *display_, image);
	presentation_ = std::make_unique<Presentation>(machine_->kit(), machine_->console(), 0);
}

// Puts the document into the stream's buffer as if just read from the package. It must fit
// blockBuffer and the 16-bit fillCount.
void MachineFixture::loadDocument(std::string_view document)
{
	PackageStream &s = presentation_->stream;
	std::copy(document.begin(), document.end(), s.blockBuffer.begin());
	s.fillCount = static_cast<uint16_t>(document.size());
	// placedBytes only ever grows here, so a shorter document leaves it alone.
	s.placedBytes = std::max<uint32_t>(s.placedBytes, s.fillCount);
	s.readPosition = 0;
	// Cleared so that a document loaded after another one ended is read.
	presentation_->endOfText = false;
}

} // namespace placard::test
