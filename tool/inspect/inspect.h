// `placard info` and `placard unpack`: finding the Package in an announcement
// or a bare Package file, describing it, and taking it apart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tool/package/package_file.h"
#include "tool/package/package_reader.h"

namespace placard {

struct Verdict;
// With a verdict (tool/inspect/verify.h), the description ends with it, and a web
// page is named as one.
std::string describeText(const LoadedPackage &file, const PackageInfo &info,
                         const Verdict *verdict = nullptr);
std::string describeJson(const LoadedPackage &file, const PackageInfo &info,
                         const Verdict *verdict = nullptr);

// Writes picture.png, document.txt, page.txt and announcement.json into
// `folder` (made if missing), all of them or none. Existing files there are
// replaced only with `force`.
void unpackPackage(const LoadedPackage &file, const PackageInfo &info, const std::string &folder,
                   bool force, const std::function<void(const std::string &)> &warn);

struct InfoOptions {
	std::string file;
	std::optional<uint32_t> offset;
	bool json = false;  // described as JSON
	bool check = false; // exit with 1 when the Package breaks a limit
};

// The whole `placard info` command; returns its exit status.
int runInfo(const InfoOptions &options);

struct UnpackOptions {
	std::string file;
	std::string folder;
	std::optional<uint32_t> offset;
	bool force = false;
};

// The whole `placard unpack` command.
void runUnpack(const UnpackOptions &options, const std::function<void(const std::string &)> &warn);

} // namespace placard
