/*
 * Unpacks a zlib stream with zlib itself and accepts it only if it gives exactly the expected
 * number of bytes.
 */
#include "support/inflate.h"

#include <zlib.h>

namespace placard::test {

std::vector<uint8_t> inflated(const std::vector<uint8_t> &stream, size_t size)
{
	// The spare byte lets a stream one byte too long unpack and then fail the length check.
	std::vector<uint8_t> out(size + 1);
	uLongf length = static_cast<uLongf>(out.size());
	if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK ||
	    length != static_cast<uLongf>(size))
		return {};
	out.resize(length);
	return out;
}

} // namespace placard::test
