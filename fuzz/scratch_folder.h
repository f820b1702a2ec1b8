// A scratch folder for the whole of one fuzzing process, made at its first
// use under TMPDIR (or /tmp) and removed with everything in it at the
// process's end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace placard::fuzz {

class ScratchFolder {
public:
	// A new folder named `prefix` and a unique ending.
	explicit ScratchFolder(const char *prefix)
	{
		const char *base = std::getenv("TMPDIR");
		std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
		                      prefix + "-XXXXXX";
		if (mkdtemp(pattern.data()) == nullptr)
			std::abort();
		path_ = pattern;
	}
	~ScratchFolder()
	{
		std::error_code ec;
		std::filesystem::remove_all(path_, ec);
	}
	ScratchFolder(const ScratchFolder &) = delete;
	ScratchFolder &operator=(const ScratchFolder &) = delete;

	const std::filesystem::path &path() const { return path_; }

private:
	std::filesystem::path path_;
};

} // namespace placard::fuzz
