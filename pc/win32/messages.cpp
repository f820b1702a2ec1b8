// The player's rare messages of its own on Windows: on standard error when
// whoever started it gave it one (a console, a pipe, a file), else in a
// message box, since a program with a window has no console of its own.
#include "pc/messages.h"

#include <windows.h>

#include "pc/wide_text.h"

namespace placard {

void reportProblem(const std::string &message)
{
	const std::string line = "placard: " + message + "\r\n";
	HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
	if (error != nullptr && error != INVALID_HANDLE_VALUE &&
	    GetFileType(error) != FILE_TYPE_UNKNOWN) {
		DWORD written = 0;
		if (WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
			return;
	}
	const std::wstring text = toWide(message);
	MessageBoxW(nullptr, text.empty() ? L"placard: a setting is wrong" : text.c_str(),
	            moduleTitle().c_str(), MB_OK | MB_ICONERROR);
}

} // namespace placard
