// Text towards Windows: UTF-16 there, UTF-8 here; and the program's own
// path as Windows knows it.
#pragma once

#include <string>

namespace placard {

// Empty for text that does not convert.
std::wstring toWide(const std::string &utf8);
std::string toUtf8(const std::wstring &wide);

// The full path of the running .exe; empty if Windows cannot say.
std::wstring modulePath();

// The .exe's file name without its folder and without ".exe": the name a
// person knows the announcement by.
std::wstring moduleTitle();

} // namespace placard
