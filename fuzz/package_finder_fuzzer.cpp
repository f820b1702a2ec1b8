// Fuzz target: finding the Package in a file of every kind that `placard
// info` and `verify` take: an announcement (a Linux, Windows or DOS player
// whose stamped offset names where its Package begins), a bare Package, and
// a web page made from the web player's template. The first byte chooses
// the kind: bit 0 a web page (the rest of the input is the page, read
// against a small template with the same markers as the web player's, its
// Package inflated into a temporary file as the tool's finder does),
// else the file itself, with the Authenticode signature that its PE header
// names, if any. Finding never fails but with the tool's own clear
// error; the offset it finds lies within the file; the Package found is
// read and described; and a page that reads as one of the template's is
// made again from what was read, byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tool/common/tool_error.h"
#include "tool/inspect/authenticode.h"
#include "tool/inspect/inspect.h"
#include "tool/players/player_files.h"
#include "tool/web/web_page.h"

namespace {

[[noreturn]] void fault(const char *what)
{
	std::fprintf(stderr, "package finder: %s\n", what);
	std::abort();
}

// The web player's page in small: its three markers in a document's frame.
constexpr std::string_view TEMPLATE =
    "<!DOCTYPE html>\n<html><head><title>@@PLACARD-TITLE@@</title></head>\n"
    "<body><pre>@@PLACARD-TEXT@@</pre>\n"
    "<script id=\"package\" type=\"application/octet-stream\">@@PLACARD-PACKAGE@@</script>\n"
    "</body></html>\n";

std::span<const uint8_t> templateBytes()
{
	return {reinterpret_cast<const uint8_t *>(TEMPLATE.data()), TEMPLATE.size()};
}

// Reads and describes the Package of `file`, as info does.
void describe(const placard::LoadedPackage &file)
{
	if (file.offset > file.bytes.size())
		fault("the Package's offset lies beyond the file");
	const placard::PackageInfo info = placard::inspectPackage(file);
	placard::notAPackage(file, info);
	if (placard::describeText(file, info).empty() || placard::describeJson(file, info).empty())
		fault("an empty description");
}

void findInFile(std::span<const uint8_t> bytes)
{
	using namespace placard;
	const LoadedPackage file =
	    loadPackage("announcement",
	                MappedFile::of(std::vector<uint8_t>(bytes.begin(), bytes.end())), std::nullopt);
	programSystem(file.bytes.first(file.offset));
	// A Windows announcement signed with Authenticode: the signing fields
	// of its header and the signature they name.
	if (const auto fields = peSigningFields(file.bytes)) {
		std::string problem;
		if (const auto table = readSignatureTable(file.bytes, *fields, file.offset, problem))
			if (table->offset < file.offset || table->offset + table->size != file.bytes.size())
				fault("a signature table outside the file's end");
	}
	describe(file);
}

void findInPage(std::span<const uint8_t> bytes)
{
	using namespace placard;
	if (!looksLikeWebPage(bytes))
		return;
	// As the tool reads a page: its Package inflated into a temporary file.
	auto read = readWebPage(templateBytes(), bytes, [](const FileFiller &fill) {
		return MappedFile::made("the page's Package", fill);
	});
	auto *content = std::get_if<WebPagePackage>(&read);
	if (content == nullptr)
		return; // not a page of this template, and why
	const std::string again =
	    makeWebPage(templateBytes(), content->title, content->package->bytes());
	if (std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()) != again)
		fault("a page read as the template's is made again otherwise");
	describe(loadPackage("page", content->package, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0)
		return 0;
	const std::span<const uint8_t> bytes(data + 1, size - 1);
	try {
		if (data[0] & 1)
			findInPage(bytes);
		else
			findInFile(bytes);
	} catch (const placard::ToolError &) {
		// A clear error: a file that cannot be read as any of the kinds.
	}
	return 0;
}
