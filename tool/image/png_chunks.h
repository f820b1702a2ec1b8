// The PNG chunks that the tool's readers never use, skipped unread.
#pragma once

#include <png.h>

namespace placard {

// libpng holds a text, a colour profile, a palette suggestion or Exif data
// whole while it reads it, at the length its chunk claims: a file of a few
// hundred bytes that claims a gigabyte of text takes a gigabyte. None of
// them changes the pixels the tool reads, so they are passed over as
// unknown chunks, whose data libpng skips without holding it.
inline void skipUnneededChunks(png_structp png)
{
	static constexpr png_byte SKIPPED[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0hIST";
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SKIPPED, 9);
}

} // namespace placard
