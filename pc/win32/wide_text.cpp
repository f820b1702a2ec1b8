// UTF-8 and UTF-16 conversions and the program's own path on Windows.
#include "pc/wide_text.h"

#include <windows.h>

#include <vector>

namespace placard {

std::wstring toWide(const std::string &utf8)
{
	if (utf8.empty())
		return {};
	const int size = static_cast<int>(utf8.size());
	const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
	if (n <= 0)
		return {};
	std::wstring wide(static_cast<size_t>(n), L'\0');
	MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
	return wide;
}

std::string toUtf8(const std::wstring &wide)
{
	if (wide.empty())
		return {};
	const int size = static_cast<int>(wide.size());
	const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0,
	                                  nullptr, nullptr);
	if (n <= 0)
		return {};
	std::string utf8(static_cast<size_t>(n), '\0');
	WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), n, nullptr,
	                    nullptr);
	return utf8;
}

std::wstring modulePath()
{
	// GetModuleFileNameW cuts a path that does not fit and says so only by
	// filling the whole buffer: grow it until the path fits.
	std::vector<wchar_t> buffer(MAX_PATH);
	while (buffer.size() <= 32768 * 2) {
		const DWORD n =
		    GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
		if (n == 0)
			return {};
		if (n < buffer.size())
			return std::wstring(buffer.data(), n);
		buffer.resize(buffer.size() * 2);
	}
	return {};
}

std::wstring moduleTitle()
{
	std::wstring name = modulePath();
	const size_t slash = name.find_last_of(L"\\/");
	if (slash != std::wstring::npos)
		name.erase(0, slash + 1);
	if (name.size() > 4) {
		std::wstring extension = name.substr(name.size() - 4);
		for (wchar_t &c : extension)
			c = static_cast<wchar_t>(towlower(c));
		if (extension == L".exe")
			name.resize(name.size() - 4);
	}
	return name.empty() ? std::wstring(L"Placard") : name;
}

} // namespace placard
