// The file operations of the snapshot folder on Windows, through the
// UTF-16 file calls.
#include "display/headless/private/snapshot_files.h"

#include <windows.h>

#include <algorithm>

#include "pc/wide_text.h"

namespace placard::snapshot_files {

namespace {

// Windows' own words for the last error, without the line break it ends
// them with.
std::string lastErrorText()
{
	// Read before anything else here can replace it. For the same reason callers ask for this text
	// before they close or delete the file concerned.
	const DWORD code = GetLastError();
	wchar_t *text = nullptr;
	// With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer,
	// hence the cast. LocalFree gives it back and accepts the null left when there is no message.
	const DWORD n = FormatMessageW(
	    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
	    nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
	std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
	LocalFree(text);
	// Full stops and spaces go too, so "Access is denied." with its line break becomes "Access is
	// denied".
	while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
	                            message.back() == L' ' || message.back() == L'.'))
		message.pop_back();
	const std::string utf8 = toUtf8(message);
	return utf8.empty() ? "error " + std::to_string(code) : utf8;
}

bool isSeparator(wchar_t c)
{
	return c == L'\\' || c == L'/';
}

DWORD attributesOf(const std::wstring &path)
{
	return GetFileAttributesW(path.c_str());
}

} // namespace

std::string join(const std::string &folder, const std::string &name)
{
	if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
		return folder + name;
	return folder + "\\" + name;
}

std::optional<std::string> makeFolder(const std::string &folder, const std::string &where)
{
	const std::wstring path = toWide(folder);
	if (path.empty())
		return where + ": cannot create it: not a valid name";
	const DWORD attributes = attributesOf(path);
	if (attributes != INVALID_FILE_ATTRIBUTES) {
		if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
			return where + ": cannot create it: a file of that name is in the way";
		return std::nullopt;
	}
	// Each missing folder from the top down; a parent in the way is a file.
	for (size_t at = 0; at <= path.size(); ++at) {
		// The loop runs one step past the last character so that the full path counts as a part
		// without a trailing separator. C:\a\b gives C:, which is skipped below, then C:\a and
		// C:\a\b.
		if (at < path.size() && !isSeparator(path[at]))
			continue;
		const std::wstring part = path.substr(0, at);
		if (part.empty() || part.back() == L':' || (at > 0 && isSeparator(path[at - 1])))
			continue; // a drive, the root, or a doubled separator
		const DWORD existing = attributesOf(part);
		if (existing != INVALID_FILE_ATTRIBUTES) {
			if ((existing & FILE_ATTRIBUTE_DIRECTORY) == 0)
				return where + ": cannot create it: a file of that name is in the way";
			continue;
		}
		// Another process may make the folder between the attribute check and this call, so
		// finding it already there is no failure.
		if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
			return where + ": cannot create it: " + lastErrorText();
	}
	return std::nullopt;
}

std::optional<std::string> listFolder(const std::string &folder, const std::string &where,
                                      std::vector<std::string> &names)
{
	WIN32_FIND_DATAW found;
	HANDLE search = FindFirstFileW(toWide(join(folder, "*")).c_str(), &found);
	if (search == INVALID_HANDLE_VALUE) {
		// Nothing matched the wildcard. A drive root can give this, as it has no "." and ".."
		// entries, and it counts as an empty list.
		if (GetLastError() == ERROR_FILE_NOT_FOUND)
			return std::nullopt;
		return where + ": cannot read it: " + lastErrorText();
	}
	// FindFirstFileW has already filled in the first entry, so it is handled before the next one
	// is asked for.
	do {
		const std::wstring name = found.cFileName;
		if (name != L"." && name != L"..")
			names.push_back(toUtf8(name));
	} while (FindNextFileW(search, &found));
	FindClose(search);
	return std::nullopt;
}

void removeFile(const std::string &path)
{
	DeleteFileW(toWide(path).c_str());
}

std::optional<std::string> writeWhole(const std::string &path, const std::string &bytes)
{
	const std::wstring wide = toWide(path);
	// Share mode 0 keeps others from opening the file while it is written, and CREATE_ALWAYS
	// empties a leftover of the same name.
	HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
	                          FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return "cannot create " + path + ": " + lastErrorText();
	size_t done = 0;
	bool written = true;
	while (written && done < bytes.size()) {
		// WriteFile takes a 32-bit count, so the bytes go in pieces of at most 1 GiB: 2.5 GiB
		// takes three writes. With no bytes the loop is skipped and the file stays empty.
		const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
		DWORD wrote = 0;
		written = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
		done += wrote;
	}
	std::string message;
	if (!written)
		message = "cannot write " + path + ": " + lastErrorText();
	// The handle is closed whether or not the writes worked, but a failed close is reported only
	// after good writes, so the first error is the one kept.
	if (!CloseHandle(file) && written) {
		written = false;
		message = "cannot write " + path + ": " + lastErrorText();
	}
	if (!written) {
		// This has to follow CloseHandle: with share mode 0 the file cannot be deleted while the
		// handle is open.
		DeleteFileW(wide.c_str());
		return message;
	}
	return std::nullopt;
}

std::optional<std::string> moveIntoPlace(const std::string &from, const std::string &to)
{
	const std::wstring source = toWide(from);
	if (!MoveFileExW(source.c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
		// The message is made before DeleteFileW, which may replace the last error.
		const std::string message = "cannot rename " + from + " to " + to + ": " + lastErrorText();
		DeleteFileW(source.c_str());
		return message;
	}
	return std::nullopt;
}

} // namespace placard::snapshot_files
