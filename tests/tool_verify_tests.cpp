// placard verify and info's verdict: an announcement whose player is one
// that placard carries, byte for byte, and whose Package keeps every limit,
// and each way one can fail that (a changed player, a program of someone
// else's, a Package cut short, a web page whose script or Package was
// changed, a bare Package).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "support/web_page_package.h"
#include "tool/common/tool_error.h"
#include "tool/players/embedded_players.h"
#include "tool/web/web_page.h"

#ifdef PLACARD_TOOL_PATH

namespace fs = std::filesystem;

namespace placard {
namespace {

using test::slurp;
using test::spit;
using ::testing::HasSubstr;

std::span<const uint8_t> bytesOf(std::string_view text)
{
	return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

class Verify : public ::testing::Test {
protected:
	void SetUp() override { dir = test::scratchDir("verify"); }
	test::ProcessResult placard(const std::vector<std::string> &args)
	{
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	}
	// The file `from` with `n` bytes at `at` (from the end when negative)
	// replaced by `with`.
	void changed(const std::string &from, const std::string &to, long at, const std::string &with)
	{
		std::string bytes = slurp(dir / from);
		const std::size_t where =
		    at < 0 ? bytes.size() - static_cast<std::size_t>(-at) : static_cast<std::size_t>(at);
		bytes.replace(where, with.size(), with);
		spit(dir / to, bytes);
	}
	fs::path dir;
	const std::string picture = PLACARD_BINARY_DIR "/examples/picture.png";
	const std::string document = PLACARD_SOURCE_DIR "/examples/page.txt";
};

TEST_F(Verify, OnlyOurPlayersWithAPackageThatKeepsTheLimits)
{
	ASSERT_EQ(placard({"build", picture, "-o", "ann", "--document", document}).status, 0);
	const std::string ann = slurp(dir / "ann");
	const std::size_t player = fs::file_size(PLACARD_PLAYER_PATH);
	ASSERT_GT(ann.size(), player);
	changed("ann", "changed-player", 600, std::string(1, static_cast<char>(ann[600] ^ 1)));
	// Cut short: the document has no end.
	spit(dir / "cut", ann.substr(0, ann.size() - 3));
	spit(dir / "bare", ann.substr(player));
	// A program of someone else's with our player's stamp and a Package.
	spit(dir / "foreign", slurp("/bin/true") + ann);

	struct Case {
		std::string file;
		int status;
		std::string says;
	};
	std::vector<Case> cases = {
	    {"ann", 0, "verified: the Linux player that this placard carries, byte for byte"},
	    {"changed-player", 1, "not byte for byte a player this placard carries"},
	    {"cut", 1, "not verified: Package: " + std::to_string(ann.size() - 3 - player)},
	    {"bare", 1, "player: none: a bare Package"},
	    {"foreign", 1, "a program for Linux (ELF) that are not byte for byte a player"},
	};
#ifdef PLACARD_WINDOWS_PLAYER_PATH
	ASSERT_EQ(placard({"build", picture, "--windows", "-o", "ann.exe"}).status, 0);
	cases.push_back({"ann.exe", 0, "verified: the Windows player that this placard carries"});
	// Someone's Windows player in place of ours: a PE file all the same.
	changed("ann.exe", "other.exe", 0x200, "not ours");
	cases.push_back({"other.exe", 1, "a program for Windows (PE) that are not byte for byte"});
#endif
#ifdef PLACARD_DOS_PLAYER_PATH
	ASSERT_EQ(placard({"build", picture, "--dos", "-o", "ANN.EXE"}).status, 0);
	cases.push_back({"ANN.EXE", 0, "verified: the DOS player that this placard carries"});
	changed("ANN.EXE", "OTHER.EXE", 0x100, "not ours");
	cases.push_back({"OTHER.EXE", 1, "a program for DOS (MZ) that are not byte for byte"});
#endif
	if (!embeddedPlayer(PlayerTarget::Web).empty()) {
		ASSERT_EQ(placard({"html", "ann", "-o", "ann.html", "--title", "A & <B>"}).status, 0);
		const std::string page = slurp(dir / "ann.html");
		cases.push_back({"ann.html", 0, "verified: the web page that this placard makes"});
		const std::size_t script = page.find("<script");
		ASSERT_NE(script, std::string::npos);
		changed("ann.html", "script.html", static_cast<long>(script), "<SCRIPT");
		cases.push_back({"script.html", 1, "not the web page that this placard makes"});
		// A line break in the base64, which a browser reads all the same.
		const std::size_t encoded = page.find("id=\"placard-package\">") + 30;
		spit(dir / "wrapped.html", page.substr(0, encoded) + "\n" + page.substr(encoded));
		cases.push_back({"wrapped.html", 1, "its Package is not base64 as placard writes it"});
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		const test::ProcessResult r = placard({"verify", c.file});
		EXPECT_EQ(r.status, c.status) << r.out << r.err;
		EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
		// info gives the same verdict as its last line.
		const test::ProcessResult info = placard({"info", c.file});
		if (info.status == 0) {
			const std::string last = r.out.substr(r.out.rfind(c.file + ": ") + c.file.size() + 2);
			EXPECT_NE(info.out.find(last), std::string::npos) << info.out;
		}
	}

	const auto j = nlohmann::json::parse(placard({"info", "ann", "--json"}).out);
	EXPECT_EQ(j["verdict"]["player"], "linux");
	EXPECT_EQ(j["verdict"]["verified"], true);
	const auto k = nlohmann::json::parse(placard({"info", "cut", "--json"}).out);
	EXPECT_EQ(k["verdict"]["packageKept"], false);
	EXPECT_EQ(k["verdict"]["verified"], false);
}

#ifdef PLACARD_WINDOWS_PLAYER_PATH
// A Windows announcement signed with Authenticode once its Package is
// appended (with a key made here): ours but for the checksum and the
// certificate table's entry, the signature behind the Package. It verifies,
// says who signed it and leaves the signature's trust to Windows; a
// changed player, bytes behind the signature or a Package cut short do not.
TEST_F(Verify, ASignedWindowsAnnouncementIsOursWithItsSigner)
{
	for (const char *tool : {"/usr/bin/osslsigncode", "/usr/bin/openssl"})
		if (!fs::exists(tool))
			GTEST_SKIP() << tool << " is not installed";
	ASSERT_EQ(test::runProcess(dir, "/usr/bin/openssl",
	                           {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
	                            "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
	                            "/CN=Test Signer/O=Placard Tests"})
	              .status,
	          0);
	const auto sign = [&](const std::string &from, const std::string &to) {
		const test::ProcessResult r =
		    test::runProcess(dir, "/usr/bin/osslsigncode",
		                     {"sign", "-certs", "cert.pem", "-key", "key.pem", "-n", "Announcement",
		                      "-in", from, "-out", to});
		ASSERT_EQ(r.status, 0) << r.out << r.err;
	};
	ASSERT_EQ(
	    placard({"build", picture, "--windows", "-o", "ann.exe", "--document", document}).status,
	    0);
	sign("ann.exe", "signed.exe");
	const std::string signedFile = slurp(dir / "signed.exe");
	ASSERT_GT(signedFile.size(), fs::file_size(dir / "ann.exe"));
	changed("signed.exe", "changed.exe", 0x200, "not ours");
	spit(dir / "appended.exe", signedFile + "more");
	const std::string ann = slurp(dir / "ann.exe");
	spit(dir / "cut.exe", ann.substr(0, ann.size() - 3));
	sign("cut.exe", "cut-signed.exe");

	struct Case {
		std::string file;
		int status;
		std::string says;
	};
	const std::vector<Case> cases = {
	    {"signed.exe", 0,
	     "verified: the Windows player that this placard carries, byte for byte but for the "
	     "checksum and the certificate table's entry that signing sets"},
	    {"signed.exe", 0, "signed with Authenticode by CN = Test Signer, O = Placard Tests"},
	    {"signed.exe", 0, "whether to trust the signature is for Windows to judge"},
	    // The Package ends where the signature begins (behind the padding to
	    // a multiple of 8 bytes that signing adds, which the player never reads).
	    {"signed.exe", 0,
	     "bytes at offset " + std::to_string(fs::file_size(PLACARD_WINDOWS_PLAYER_PATH)) +
	         ", every limit kept"},
	    {"changed.exe", 1, "not byte for byte a player this placard carries"},
	    {"appended.exe", 1, "signed, but its certificate table"},
	    {"cut-signed.exe", 1, "not verified: Package: "},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file + ": " + c.says);
		const test::ProcessResult r = placard({"verify", c.file});
		EXPECT_EQ(r.status, c.status) << r.out << r.err;
		EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
	}
	const auto j = nlohmann::json::parse(placard({"info", "signed.exe", "--json"}).out);
	EXPECT_EQ(j["verdict"]["verified"], true);
	EXPECT_EQ(j["verdict"]["signed"], true);
	EXPECT_EQ(j["verdict"]["signer"], "CN = Test Signer, O = Placard Tests");
}
#endif

// A page is read back only as placard writes it: the template's bytes, a
// title as written, and the Package as one whole raw deflate stream in plain
// padded base64.
TEST(VerifyWebPage, OnlyTheTitleAndThePackageMayDiffer)
{
	const std::string page = "<!DOCTYPE html><title>@@PLACARD-TITLE@@</title><p>x</p>"
	                         "<script>@@PLACARD-PACKAGE@@</script>\n";
	const std::string package = std::string("\x19\x01\x40\x01\xC8\x01") + "hello";
	const std::string good = makeWebPage(bytesOf(page), "Tom & \"Jerry\"", bytesOf(package));
	const auto read = readWebPage(bytesOf(page), bytesOf(good));
	ASSERT_TRUE(std::holds_alternative<WebPageContent>(read));
	EXPECT_EQ(std::get<WebPageContent>(read).title, "Tom & \"Jerry\"");
	const std::vector<uint8_t> &back = std::get<WebPageContent>(read).package;
	EXPECT_EQ(std::string(back.begin(), back.end()), package);
	// Into memory, a Package is held only to its limit, as it inflates.
	try {
		readWebPage(bytesOf(page), bytesOf(good), package.size() - 1);
		ADD_FAILURE() << "a Package over the limit was read";
	} catch (const ToolError &e) {
		EXPECT_THAT(e.what(), HasSubstr("its Package is larger than the " +
		                                std::to_string(package.size() - 1) + " bytes"));
	}

	struct Case {
		std::string from, to, why;
	};
	std::vector<Case> cases = {
	    {"<p>x</p>", "<p>y</p>", "the page's script or markup was changed"},
	    {"<!DOCTYPE", "<!doctype", "its start differs"},
	    {"</script>\n", "</script>\n\n", "its end differs"},
	    {"Tom &amp;", "Tom &", "its title is not one that placard writes"},
	    {"&quot;Jerry", "<b>Jerry", "its title is not one that placard writes"},
	};
	const std::size_t from = good.find("<script>") + 8;
	const std::string encoded = good.substr(from, good.find("</script>") - from);
	const std::vector<uint8_t> compressed = test::base64Decode(encoded);
	const auto asBase64 = [](std::vector<uint8_t> bytes) { return base64Encode(bytes); };
	std::vector<uint8_t> longer = compressed;
	longer.push_back(0);
	std::vector<uint8_t> longest = compressed;
	longest.insert(longest.end(), 4, 'x');
	// Each fault of the base64 or of the deflate stream, with where it is.
	const std::string fromText = std::to_string(from);
	std::string percent = encoded;
	percent[4] = '%';
	const std::vector<Case> packages = {
	    {encoded, encoded + "=",
	     "not base64 as placard writes it: " + std::to_string(encoded.size() + 1) +
	         " characters from offset " + fromText +
	         " of the page, which is no whole number of groups of 4"},
	    {encoded, " " + encoded,
	     "not base64 as placard writes it: the byte at offset " + fromText +
	         " of the page, 0x20, is no base64 character"},
	    {encoded, percent,
	     "not base64 as placard writes it: the byte at offset " + std::to_string(from + 4) +
	         " of the page, '%', is no base64 character"},
	    {encoded, "AA==" + encoded,
	     "not base64 as placard writes it: '=' at offset " + std::to_string(from + 2) +
	         " of the page, where only the end is padded"},
	    {encoded, asBase64(std::vector<uint8_t>(compressed.begin(), compressed.end() - 2)),
	     "not compressed as placard compresses it (damaged or cut short): the stream is cut "
	     "short: its base64 ends at offset "},
	    {encoded, asBase64(longer),
	     "not compressed as placard compresses it (damaged or cut short): 1 byte follows the "
	     "end of the stream, from compressed byte " +
	         std::to_string(compressed.size()) + ", at offset " +
	         std::to_string(from + compressed.size() / 3 * 4)},
	    {encoded, asBase64(longest), "4 bytes follow the end of the stream"},
	    // Base64 of bytes that are no deflate stream (a stored block of a
	    // wrong length).
	    {encoded, "aGVsbG8gd29ybGQh",
	     "not compressed as placard compresses it (damaged or cut short): the stream is "
	     "damaged at compressed byte "},
	    {encoded, "", "the stream is cut short: its base64 ends at offset " + fromText},
	    {encoded, encoded + "<b>",
	     "the page's script or markup was changed after its Package, at offset " +
	         std::to_string(from + encoded.size()) + " of the page"},
	};
	cases.insert(cases.end(), packages.begin(), packages.end());
	// The unused bits of the last group set: another text of the same bytes.
	if (encoded.ends_with("=")) {
		std::string other = encoded;
		const std::size_t last = other.find('=') - 1;
		other[last] = other[last] == '/' ? '+' : '/';
		cases.push_back({encoded, other, "has bits set that placard leaves 0"});
	}
	for (const Case &c : cases) {
		std::string bad = good;
		const std::size_t at = bad.find(c.from);
		ASSERT_NE(at, std::string::npos) << c.from << " in " << good;
		bad.replace(at, c.from.size(), c.to);
		const auto r = readWebPage(bytesOf(page), bytesOf(bad));
		ASSERT_TRUE(std::holds_alternative<std::string>(r)) << bad;
		EXPECT_NE(std::get<std::string>(r).find(c.why), std::string::npos)
		    << std::get<std::string>(r) << " for " << bad;
	}
}

} // namespace
} // namespace placard

#endif
