// Code page 437, the PC's character set: the Unicode character that each
// byte shows as, and the way back.
#pragma once

#include <cstdint>
#include <string>

namespace placard {

// The character that byte b shows as on a PC screen: codes 1 to 31 and 127
// are the graphic symbols (smiley, arrows, ...), 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t b);

// The byte whose glyph is character c; false when code page 437 has none.
// Control characters below 32 map to themselves (a text's TAB stays TAB).
bool unicodeToCp437(char32_t c, uint8_t &b);

// Character c appended to `out` as UTF-8.
void appendUtf8(std::string &out, char32_t c);

} // namespace placard
