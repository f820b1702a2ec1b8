// iconv for the charsets (the Unicode work is in unicode_icu.cpp).
#include "tool/text/encodings.h"

#include <iconv.h>

#include <cerrno>

#include "tool/common/tool_error.h"

namespace placard {

namespace {

// Converts text to UTF-8 through an iconv descriptor that is closed exactly once, hence no
// copying. A failed open leaves the value -1, so ok() comes before get(). knownCharset merely
// tries to open one; charsetToUtf8 converts in chunks.
class Iconv {
public:
	Iconv(const std::string &to, const std::string &from)
	    : cd_(iconv_open(to.c_str(), from.c_str()))
	{
	}
	~Iconv()
	{
		if (ok())
			iconv_close(cd_);
	}
	Iconv(const Iconv &) = delete;
	Iconv &operator=(const Iconv &) = delete;
	bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
	iconv_t get() const { return cd_; }

private:
	iconv_t cd_;
};

} // namespace

bool knownCharset(const std::string &charset)
{
	// An empty name is refused first, as glibc takes it for the locale's charset.
	return !charset.empty() && Iconv("UTF-8", charset).ok();
}

std::string charsetToUtf8(std::string_view bytes, const std::string &charset, std::string_view name)
{
	Iconv cd("UTF-8", charset);
	if (!cd.ok())
		throw UsageError("--encoding " + charset + ": iconv does not know this encoding");
	std::string out;
	std::string chunk(4096, '\0');
	char *in = const_cast<char *>(bytes.data());
	std::size_t inLeft = bytes.size();
	while (inLeft > 0) {
		char *outAt = chunk.data();
		std::size_t outLeft = chunk.size();
		const std::size_t done = iconv(cd.get(), &in, &inLeft, &outAt, &outLeft);
		out.append(chunk.data(), chunk.size() - outLeft);
		// E2BIG only means the chunk is full, and the next round continues from the moved
		// pointers. Otherwise the input stands at the bad byte: 10 bytes with 7 left gives offset
		// 3.
		if (done == static_cast<std::size_t>(-1) && errno != E2BIG)
			throw ToolError(std::string(name) + ": the byte " +
			                std::to_string(static_cast<uint8_t>(*in)) + " at offset " +
			                std::to_string(bytes.size() - inLeft) + " is not " + charset +
			                (errno == EINVAL ? " (the text ends inside a character)" : ""));
	}
	return out;
}

} // namespace placard
