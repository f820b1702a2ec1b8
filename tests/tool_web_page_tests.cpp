// The web page of an announcement: the template filled with an escaped title
// and the Package compressed in base64, and the html command and build --html on real
// files, or their plain refusal in a build without a web player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/files.h"
#include "support/package_builder.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "support/web_page_package.h"
#include "tool/common/tool_error.h"
#include "tool/players/embedded_players.h"
#include "tool/web/web_page.h"

namespace fs = std::filesystem;

namespace placard {
namespace {

using test::slurp;
using test::spit;

using ::testing::HasSubstr;
using ::testing::Not;

// The span only views the text's storage and copies nothing, so the string behind it must outlive
// every use of the result.
std::span<const uint8_t> bytesOf(std::string_view text)
{
	return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// What lies between `before` and the next `after` in `text`.
std::string between(const std::string &text, const std::string &before, const std::string &after)
{
	const size_t from = text.find(before);
	// A missing marker comes back as readable text, so the caller's comparison fails and shows
	// which marker was absent, where carrying on from npos would give a meaningless start.
	if (from == std::string::npos)
		return "<missing " + before + ">";
	const size_t start = from + before.size();
	// If `after` is not found, the count is larger than what remains and substr gives everything
	// up to the end of the text.
	return text.substr(start, text.find(after, start) - start);
}

TEST(WebPage, Base64AsTheStandardGivesIt)
{
	// Inputs of one to six bytes go through each padding length twice. The last case needs its
	// explicit length to keep the zero byte: FF FE 00 splits into the 6-bit values 63, 63, 56 and
	// 0, which are '/', '/', '4' and 'A'.
	const std::vector<std::pair<std::string, std::string>> cases = {
	    {"", ""},
	    {"f", "Zg=="},
	    {"fo", "Zm8="},
	    {"foo", "Zm9v"},
	    {"foob", "Zm9vYg=="},
	    {"fooba", "Zm9vYmE="},
	    {"foobar", "Zm9vYmFy"},
	    {std::string("\xff\xfe\0", 3), "//4A"},
	};
	for (const auto &[plain, encoded] : cases)
		EXPECT_EQ(base64Encode(bytesOf(plain)), encoded) << plain;
}

TEST(WebPage, FillsTheTitleEscapedAndThePackage)
{
	const std::string good = "<script>@@PLACARD-PACKAGE@@</script><title>@@PLACARD-TITLE@@</title>";
	std::vector<uint8_t> package(1000);
	for (size_t i = 0; i < package.size(); ++i)
		package[i] = static_cast<uint8_t>(i * 7);
	// The title holds the Package's marker as ordinary text. It must come out unchanged, so
	// filling in the title must not create a second place for the Package.
	const std::string out =
	    makeWebPage(bytesOf(good), "Tom & Jerry's <b>\"show\"</b> @@PLACARD-PACKAGE@@", package);
	EXPECT_EQ(between(out, "<title>", "</title>"),
	          "Tom &amp; Jerry&#39;s &lt;b&gt;&quot;show&quot;&lt;/b&gt; @@PLACARD-PACKAGE@@");
	// (i * 7 repeats every 256 bytes.)
	const std::vector<uint8_t> compressed =
	    test::base64Decode(between(out, "<script>", "</script>"));
	std::vector<uint8_t> back;
	// The inflated bytes arrive in pieces, so they are gathered in order before the comparison
	// with the whole Package.
	EXPECT_TRUE(test::inflateRaw(compressed, [&](std::span<const uint8_t> piece) {
		back.insert(back.end(), piece.begin(), piece.end());
	}));
	EXPECT_EQ(back, package);
	EXPECT_LT(compressed.size(), package.size() / 2);

	// The page is UTF-8: a title's bytes that are not become U+FFFD, and
	// control characters are left out.
	const std::vector<std::pair<std::string, std::string>> titles = {
	    {"caf\xC3\xA9 \xE2\x98\xBA", "café ☺"},
	    {"a\tb\nc\x1B[31md\x7F", "abc[31md"},
	    {"\xC2\x85next \xC2\xA0", "next \xC2\xA0"},
	    {"bad\xFF\xC3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
	    {"\xED\xA0\x80 \xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
	                              "\xEF\xBF\xBD\xEF\xBF\xBD"},
	};
	// Malformed UTF-8 is replaced byte by byte: in "bad\xFF\xC3", FF can start no sequence and C3
	// lacks its second byte, which gives two U+FFFD. The encoded surrogate ED A0 80 gives three,
	// the overlong C0 AF two. C2 85 is a control character and vanishes, while C2 A0, a no-break
	// space, stays. Of an escape sequence only the ESC byte goes, so "[31m" remains.
	for (const auto &[title, shown] : titles)
		EXPECT_EQ(between(makeWebPage(bytesOf(good), title, package), "<title>", "</title>"), shown)
		    << title;
}

TEST(WebPage, TheDocumentAsPlainText)
{
	// CR LF, a lone CR and a lone LF each become one newline. Bytes from 0x80 up are read as in
	// code page 437, so C9 CD BB become box-drawing characters and 82 becomes é. The byte 1A does
	// not end the text: the "b" behind it is kept, and the explicit length 5 carries the zero byte
	// into the input.
	const std::vector<std::pair<std::string, std::string>> cases = {
	    {"a\r\nb\rc\nd", "a\nb\nc\nd"},
	    {"\tx", "     x"},
	    {std::string("a\x07\x1a\0b", 5), "ab"},
	    {"\xc9\xcd\xbb \x82t\x82", "\u2554\u2550\u2557 \u00e9t\u00e9"},
	};
	for (const auto &[document, text] : cases)
		EXPECT_EQ(documentText(bytesOf(document)), text) << document;
}

TEST(WebPage, TheTextMarkersGetTheDocumentAndTheClosingPageEscaped)
{
	test::PackageBuilder builder;
	builder.header(4, 320, 200)
	    .solidRows(1, 320, 200)
	    .byte(2)
	    .window(test::WindowRecord{})
	    .text("<b>Tom & Jerry</b>\r\n")
	    .endOfText()
	    .byte(1)
	    .byte(1)
	    .byte(14)
	    .text("Bye & <thanks>\r\n")
	    .endOfText();
	const std::vector<uint8_t> package = builder.bytes;
	// The two text markers stand ahead of the Package's, so the search for "Bye" below meets the
	// closing page's text first and not a chance match in the base64.
	const std::string page = "<title>@@PLACARD-TITLE@@</title><pre>@@PLACARD-TEXT@@</pre>"
	                         "<p>@@PLACARD-PAGE-TEXT@@</p>@@PLACARD-PACKAGE@@";
	const std::string out = makeWebPage(bytesOf(page), "t", package);
	EXPECT_EQ(between(out, "<pre>", "</pre>"), "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;\n");
	EXPECT_EQ(between(out, "<p>", "</p>"), "Bye &amp; &lt;thanks&gt;\n");
	// Read back: the texts must be the Package's.
	EXPECT_TRUE(std::holds_alternative<WebPageContent>(readWebPage(bytesOf(page), bytesOf(out))));
	std::string changed = out;
	// The replacement has the same length, so nothing behind it moves and only the wording
	// disagrees with the Package.
	changed.replace(changed.find("Bye"), 3, "Hi!");
	const auto read = readWebPage(bytesOf(page), bytesOf(changed));
	ASSERT_TRUE(std::holds_alternative<std::string>(read));
	EXPECT_THAT(std::get<std::string>(read),
	            HasSubstr("the closing page's text in it is not the Package's"));
}

TEST(WebPage, ABuildWithoutAWebPlayerSaysSo)
{
	try {
		// An empty template is how a build without a web player appears to makeWebPage, which must
		// report that by name and not as a missing marker.
		makeWebPage({}, "t", {});
		ADD_FAILURE() << "no error";
	} catch (const ToolError &e) {
		EXPECT_THAT(std::string(e.what()), HasSubstr("this build of placard has no web player"))
		    << e.what();
	}
}

TEST(WebPage, ABrokenTemplateIsAnError)
{
	// In turn: no marker, no Package marker, no title marker, and a Package marker given twice.
	for (const std::string page :
	     {"no markers at all", "@@PLACARD-TITLE@@ only", "@@PLACARD-PACKAGE@@ only",
	      "@@PLACARD-TITLE@@ @@PLACARD-PACKAGE@@ @@PLACARD-PACKAGE@@"})
		EXPECT_THROW(makeWebPage(bytesOf(page), "t", {}), ToolError) << page;
}

TEST(WebPage, TitleFromTheFileName)
{
	// The folder and the extension are dropped, but a leading dot starts a name and not an
	// extension, so ".hidden" stays whole.
	const std::vector<std::pair<std::string, std::string>> cases = {
	    {"page.html", "page"},
	    {"/tmp/some/Spring sale.html", "Spring sale"},
	    {"sample-announcement", "sample-announcement"},
	    {"dir/.hidden", ".hidden"},
	};
	for (const auto &[path, title] : cases)
		EXPECT_EQ(pageTitleFor(path), title) << path;
}

#ifdef PLACARD_TOOL_PATH

// The tests name their outputs without a folder and look for them under `dir`, while the inputs
// from the build tree are given by their full paths.
class WebPageCommand : public ::testing::Test {
protected:
	void SetUp() override { dir = test::scratchDir("webpage"); }
	test::ProcessResult placard(const std::vector<std::string> &args)
	{
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	}
	fs::path dir;
	const fs::path sample = fs::path(PLACARD_BINARY_DIR) / "examples" / "sample-announcement";
	const fs::path picture = fs::path(PLACARD_BINARY_DIR) / "examples" / "picture.png";
};

TEST_F(WebPageCommand, OnePageWithTheAnnouncementsPackage)
{
	const test::ProcessResult built =
	    placard({"build", "--package-only", picture.string(), "-o", "package.bin", "--page",
	             PLACARD_SOURCE_DIR "/examples/page.txt"});
	ASSERT_EQ(built.status, 0) << built.err;
	// This Package, built on its own from the same picture and page text, is the reference that
	// both ways of making a web page must reproduce byte for byte.
	const std::string package = slurp(dir / "package.bin");

	const std::vector<std::vector<std::string>> commands = {
	    {"html", "package.bin", "-o", "from-html.html"},
	    {"build", picture.string(), "--page", PLACARD_SOURCE_DIR "/examples/page.txt", "--html",
	     "-o", "from-build.html"},
	};
	for (const std::vector<std::string> &command : commands) {
		// The output's name is read from the last argument, so a command added to the list must
		// end with it.
		const std::string output = command[command.size() - 1];
		const test::ProcessResult r = placard(command);
		// Without a web player both commands must fail and leave no output behind. The loop goes
		// on so that the second command is checked too.
		if (embeddedPlayer(PlayerTarget::Web).empty()) {
			EXPECT_EQ(r.status, 1);
			EXPECT_THAT(r.err, HasSubstr("this build of placard has no web player"));
			EXPECT_FALSE(fs::exists(dir / output));
			continue;
		}
		ASSERT_EQ(r.status, 0) << r.err;
		const std::string page = slurp(dir / output);
		const std::string stem = fs::path(output).stem().string();
		// The html command takes the title from its input, package.bin, and build takes it from
		// its output, so from-build.html is titled "from-build".
		const std::string title = command[0] == "html" ? "package" : stem;
		EXPECT_EQ(between(page, "<title>", "</title>"), title);
		const std::vector<uint8_t> decoded = test::webPagePackage(page);
		EXPECT_EQ(std::string(decoded.begin(), decoded.end()), package) << output;
		// Nothing to fetch: no address the page would load from.
		EXPECT_THAT(page, Not(HasSubstr("src=\"")));
		// Base64 has no colon, so the embedded Package cannot set off this check or the next by
		// chance.
		EXPECT_THAT(page, Not(HasSubstr("http:")));
		EXPECT_THAT(page, Not(HasSubstr("https:")));
		// A web page is a document to open, not a program to run, so its owner gets no execute
		// permission.
		EXPECT_EQ(fs::status(dir / output).permissions() & fs::perms::owner_exec, fs::perms::none);
	}
}

TEST_F(WebPageCommand, AnAnnouncementGivesItsOwnPackageAndAGivenTitle)
{
	if (embeddedPlayer(PlayerTarget::Web).empty())
		GTEST_SKIP() << "this build has no web player";
	const test::ProcessResult r =
	    placard({"html", sample.string(), "-o", "page.html", "--title", "Our <news>"});
	ASSERT_EQ(r.status, 0) << r.err;
	const std::string page = slurp(dir / "page.html");
	EXPECT_EQ(between(page, "<title>", "</title>"), "Our &lt;news&gt;");
	const std::string file = slurp(sample);
	const std::vector<uint8_t> decoded = test::webPagePackage(page);
	// An empty Package would match the tail of any file, so the comparison below would prove
	// nothing.
	ASSERT_FALSE(decoded.empty());
	// The Package is the tail of the announcement, behind the player.
	ASSERT_LT(decoded.size(), file.size());
	// The size check above keeps this unsigned subtraction from wrapping round.
	EXPECT_EQ(file.substr(file.size() - decoded.size()),
	          std::string(decoded.begin(), decoded.end()));
	EXPECT_GT(file.size() - decoded.size(), 1000u); // a player, not a few stray bytes

	// Not a Package, an existing output: errors, and nothing replaced.
	std::ofstream(dir / "empty.bin") << "";
	const test::ProcessResult empty = placard({"html", "empty.bin", "-o", "e.html"});
	EXPECT_EQ(empty.status, 1);
	EXPECT_THAT(empty.err, HasSubstr("empty.bin: holds no Package"));
	EXPECT_FALSE(fs::exists(dir / "e.html"));
	// This run has no --title, so a page written over the first would carry another title and the
	// comparison with `page` below would catch it.
	const test::ProcessResult again = placard({"html", sample.string(), "-o", "page.html"});
	EXPECT_EQ(again.status, 1);
	EXPECT_THAT(again.err, HasSubstr("exists already"));
	EXPECT_EQ(slurp(dir / "page.html"), page);
}

#endif

} // namespace
} // namespace placard
