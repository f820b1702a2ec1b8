// Checking an announcement before it is run: its player against the players
// this placard carries, byte for byte, and its Package against the limits.
#include "tool/inspect/verify.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/inspect/authenticode.h"
#include "tool/players/embedded_players.h"
#include "tool/players/player_files.h"
#include "tool/web/web_page.h"

namespace placard {

namespace {

// The players an announcement may start with, each as this placard would
// write it: stamped and cut to its own length; empty where this build has
// none.
struct CarriedPlayer {
	const char *id;
	const char *name;
	std::vector<uint8_t> (*bytes)();
};

// A ToolError from readPlayer becomes an empty list, which judgePlayer skips, so a missing player
// ends neither info nor verify. Other exceptions, such as bad_alloc, still pass through.
std::vector<uint8_t> playerOrNothing(bool windows)
{
	try {
		return readPlayer(std::nullopt, windows);
	} catch (const ToolError &) {
		return {};
	}
}

// Functions rather than bytes, so that a player is prepared only when the loop in judgePlayer
// reaches its row. The lambdas capture nothing, which lets them turn into the plain pointers of
// `bytes`. judgePlayer compares the id "windows" by its text, so the two must change together.
constexpr CarriedPlayer CARRIED_PLAYERS[] = {
    {"linux", "the Linux player", [] { return playerOrNothing(false); }},
    {"windows", "the Windows player", [] { return playerOrNothing(true); }},
    {"dos", "the DOS player",
     []() -> std::vector<uint8_t> {
	     try {
		     return readDosPlayer(std::nullopt);
	     } catch (const ToolError &) {
		     return {};
	     }
     }},
};

std::string carriedNames()
{
	std::string names;
	// Gives "the Linux player, the Windows player, the DOS player and the web page".
	for (const CarriedPlayer &c : CARRIED_PLAYERS)
		names += std::string(names.empty() ? "" : ", ") + c.name;
	return names + " and the web page";
}

// A Windows announcement signed after placard wrote it: our Windows player
// but for the checksum and the certificate table's entry that signing
// sets, with the signature appended behind the Package. The Package then
// ends where the signature begins. False when `player` is not ours so
// signed; `problem` says why where the file carries a signature.
bool signedWindowsPlayer(LoadedPackage &file, const std::vector<uint8_t> &ours, Verdict &v,
                         std::string &problem)
{
	const std::span<const uint8_t> player = file.bytes.first(file.offset);
	// The places of the signing fields are taken from our own player, not from the file, so the
	// file cannot choose which of its bytes may differ. Equal sizes are also what keeps player[at]
	// in range in the loop below.
	const std::optional<PeSigningFields> fields = peSigningFields(ours);
	if (!fields || player.size() != ours.size())
		return false;
	// `problem` can be set only from here on: a player of another length returns earlier and
	// leaves it empty, and judgePlayer then says nothing of a signature.
	const std::optional<SignatureTable> table =
	    readSignatureTable(file.bytes, *fields, file.offset, problem);
	if (!table)
		return false;
	// Four bytes of checksum and eight of the table's entry may differ, the ends excluded: with
	// checksumAt 216, the offsets 216 to 219 pass and 220 does not.
	const auto signingField = [&](std::size_t at) {
		return (at >= fields->checksumAt && at < fields->checksumAt + 4) ||
		       (at >= fields->certificateEntryAt && at < fields->certificateEntryAt + 8);
	};
	// The comparison comes before any change to `file` or `v`, so a file that is refused here
	// leaves both as they were.
	for (std::size_t at = 0; at < ours.size(); ++at)
		if (player[at] != ours[at] && !signingField(at))
			return false;
	// The offset counts from the start of the file, so this drops the signature and keeps the
	// player and the Package. inspectPackage must run after this, or it would take the signature
	// for part of the Package.
	file.bytes = file.bytes.first(table->offset);
	v.signedFile = true;
	v.signer = table->signer;
	return true;
}

// Sets playerId only for a match; left empty, it keeps Verdict::verified() false. For a signed
// Windows player it also shortens file.bytes.
void judgePlayer(LoadedPackage &file, Verdict &v)
{
	if (!file.announcement) {
		const char *system = programSystem(file.bytes);
		v.playerReport = system ? std::string("a program for ") + system +
		                              " that carries no Package offset, so no player this "
		                              "placard carries"
		                        : "none: a bare Package, which runs only behind a player";
		return;
	}
	const std::span<const uint8_t> player = file.bytes.first(file.offset);
	std::string signatureProblem;
	for (const CarriedPlayer &c : CARRIED_PLAYERS) {
		const std::vector<uint8_t> ours = c.bytes();
		// An empty list would equal an empty stretch before the Package, so a player that this
		// build lacks must be skipped before the comparison.
		if (ours.empty())
			continue;
		// With both ends given, std::equal compares the lengths too: a player with extra bytes
		// behind it is no match.
		const bool same = std::equal(ours.begin(), ours.end(), player.begin(), player.end());
		// A signature is looked for only after the plain comparison has failed, and only for the
		// Windows player.
		if (!same && std::string_view(c.id) == "windows" &&
		    signedWindowsPlayer(file, ours, v, signatureProblem)) {
			v.playerId = c.id;
			v.playerName = c.name;
			// `player` was cut before signedWindowsPlayer shortened file.bytes, so its size is
			// still that of the player alone.
			v.playerReport =
			    std::string(c.name) +
			    " that this placard carries, byte for byte but for the checksum and the "
			    "certificate table's entry that signing sets (" +
			    std::to_string(player.size()) + " bytes), signed with Authenticode by " +
			    (v.signer.empty() ? std::string("a signer whose name cannot be read") : v.signer) +
			    "; whether to trust the signature is for Windows to judge";
			return;
		}
		if (same) {
			v.playerId = c.id;
			v.playerName = c.name;
			v.playerReport = std::string(c.name) + " that this placard carries, byte for byte (" +
			                 std::to_string(player.size()) + " bytes)";
			return;
		}
	}
	// No row matched. signatureProblem is added only where the Windows row found something to say
	// about a signature.
	const char *system = programSystem(player);
	v.playerReport = std::to_string(player.size()) + " bytes of " +
	                 (system ? std::string("a program for ") + system : std::string("no program")) +
	                 " that are not byte for byte a player this placard carries (" +
	                 carriedNames() + ")" +
	                 (signatureProblem.empty() ? "" : "; signed, but " + signatureProblem);
}

void judgePackage(const LoadedPackage &file, const PackageInfo &info, Verdict &v)
{
	// The early return leaves packageKept false, so a file without a Package cannot be verified
	// whatever its player is.
	if (const auto why = notAPackage(file, info)) {
		v.packageReport = *why;
		// Nothing of it is a player or a Package: no verdict on either.
		if (!file.announcement && !v.webPage) {
			// A bare file that is no Package gets this single message in place of two verdicts. An
			// announcement or a web page keeps its player verdict beside the Package's problem.
			const char *system = programSystem(file.bytes);
			v.notAnnouncement = system ? file.path + ": not an announcement: a program for " +
			                                 system + " that carries no Package"
			                           : *why;
		}
		return;
	}
	const std::string size = std::to_string(info.size) + " bytes" +
	                         (file.offset ? " at offset " + std::to_string(file.offset) : "");
	// problems.front() below needs a list that is not empty, which the branch on packageKept
	// ensures.
	v.packageKept = info.problems.empty();
	if (v.packageKept)
		v.packageReport = size + ", every limit kept (info --check)";
	else
		v.packageReport = size + ", " + std::to_string(info.problems.size()) +
		                  (info.problems.size() == 1 ? " problem" : " problems") +
		                  " (info --check), the first at " +
		                  std::to_string(info.problems.front().offset) + ": " +
		                  info.problems.front().message;
}

} // namespace

std::string Verdict::line() const
{
	if (verified())
		return "verified: " + playerReport + ", and a Package that keeps every limit: " +
		       (webPage ? "opening it" : "running it") + " is as safe as viewing a picture";
	// At least one half has failed here, so `why` cannot stay empty. When both fail it reads
	// "player: ...; Package: ...".
	std::string why;
	if (playerId.empty())
		why = "player: " + playerReport;
	if (!packageKept)
		why += (why.empty() ? "Package: " : "; Package: ") + packageReport;
	return "not verified: " + why;
}

LoadedPackage findPackage(const std::string &path, std::optional<uint32_t> offset, bool *webPage)
{
	std::shared_ptr<const MappedFile> mapped = MappedFile::open(path);
	if (webPage)
		*webPage = false;
	// A given offset is tested first, so a web page is then loaded as plain bytes.
	if (offset || !looksLikeWebPage(mapped->bytes()))
		return loadPackage(path, std::move(mapped), offset);
	const std::span<const uint8_t> page = embeddedPlayer(PlayerTarget::Web);
	if (page.empty())
		throw ToolError(shown(path) + ": a web page, and this build of placard has no web player "
		                              "to read it with");
	// The Package inflated into a private temporary file and mapped, so
	// that it is read as little at a time as a bare Package is.
	const std::string what = shown(path) + ": the web page's Package";
	// The result is either the reason for refusing, as a string, or the Package. `mapped` has to
	// live through this call, which reads the page's bytes from it.
	auto read = readWebPage(
	    page, mapped->bytes(), [&](const FileFiller &fill) { return MappedFile::made(what, fill); },
	    mapped.get());
	if (auto *why = std::get_if<std::string>(&read))
		throw ToolError(shown(path) + ": a web page, but " + *why);
	// Set only after the page has been read, so it stays false when this function throws.
	if (webPage)
		*webPage = true;
	// The inflated file holds the Package alone, hence offset 0.
	return loadPackage(path, std::move(std::get<WebPagePackage>(read).package), 0);
}

Announcement findAnnouncement(const std::string &path, std::optional<uint32_t> offset)
{
	Announcement a;
	a.file = findPackage(path, offset);
	a.info = inspectPackage(a.file);
	return a;
}

Announcement openAnnouncement(const std::string &path, std::optional<uint32_t> offset)
{
	return readAnnouncement(findPackage(path, offset));
}

CheckedFile checkFile(const std::string &path, std::optional<uint32_t> offset)
{
	CheckedFile c;
	bool webPage = false;
	c.file = findPackage(path, offset, &webPage);
	if (webPage) {
		c.verdict.webPage = true;
		c.verdict.playerId = "web";
		c.verdict.playerName = "the web page";
		c.verdict.playerReport = "the web page that this placard makes, with only its Package "
		                         "and its title changed";
	} else {
		// judgePlayer goes before inspectPackage because it may cut a signature off file.bytes,
		// and judgePackage goes last because it needs the findings in c.info.
		judgePlayer(c.file, c.verdict);
	}
	c.info = inspectPackage(c.file);
	judgePackage(c.file, c.info, c.verdict);
	return c;
}

int runVerify(const std::string &path)
{
	const CheckedFile c = checkFile(path, std::nullopt);
	if (c.verdict.notAnnouncement) {
		std::printf("%s\n", c.verdict.notAnnouncement->c_str());
		return EXIT_FAILED;
	}
	std::printf("%s: player: %s\n", path.c_str(), c.verdict.playerReport.c_str());
	std::printf("%s: Package: %s\n", path.c_str(), c.verdict.packageReport.c_str());
	std::printf("%s: %s\n", path.c_str(), c.verdict.line().c_str());
	return c.verdict.verified() ? 0 : EXIT_FAILED;
}

} // namespace placard
