// The kinds of image file, told apart by their first bytes alone: no
// decoder is needed for it, so the studio's WebAssembly, which decodes no
// image files, names them as the tool does.
#include "tool/image/image_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tool/image/heif_decode.h"
#include "tool/image/svg_decode.h"
#include "tool/image/webp_decode.h"

namespace placard {

namespace {

// How far into the file the <svg element is looked for.
constexpr std::size_t SVG_SNIFF_BYTES = 4096;

bool brandIs(std::span<const uint8_t> b, std::size_t at, const char *brand)
{
	return std::memcmp(b.data() + at, brand, 4) == 0;
}

} // namespace

bool isWebp(std::span<const uint8_t> b)
{
	return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
	       std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

const char *heifKind(std::span<const uint8_t> b)
{
	if (b.size() < 16 || std::memcmp(b.data() + 4, "ftyp", 4) != 0)
		return nullptr;
	const std::size_t boxSize = static_cast<std::size_t>(b[0]) << 24 |
	                            static_cast<std::size_t>(b[1]) << 16 |
	                            static_cast<std::size_t>(b[2]) << 8 | b[3];
	const std::size_t end = std::min(boxSize, b.size());
	// The major brand, then the compatible ones after the minor version.
	bool heic = false, avif = false, heif = false;
	for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
		avif = avif || brandIs(b, at, "avif") || brandIs(b, at, "avis");
		heic = heic || brandIs(b, at, "heic") || brandIs(b, at, "heix") || brandIs(b, at, "heim") ||
		       brandIs(b, at, "heis") || brandIs(b, at, "hevc") || brandIs(b, at, "hevx");
		heif = heif || brandIs(b, at, "mif1") || brandIs(b, at, "msf1");
	}
	return avif ? "AVIF" : heic ? "HEIC" : heif ? "HEIF" : nullptr;
}

bool isSvg(std::span<const uint8_t> bytes)
{
	const std::size_t n = std::min(bytes.size(), SVG_SNIFF_BYTES);
	const std::string_view head(reinterpret_cast<const char *>(bytes.data()), n);
	std::size_t at = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
	at = head.find_first_not_of(" \t\r\n", at);
	if (at == std::string_view::npos || head[at] != '<')
		return false;
	// Past the XML declaration, comments and a doctype, the first element.
	const std::size_t svg = head.find("<svg", at);
	if (svg == std::string_view::npos)
		return false;
	for (std::size_t i = head.find('<', at); i < svg; i = head.find('<', i + 1))
		if (i + 1 < head.size() && head[i + 1] != '?' && head[i + 1] != '!')
			return false;
	return true;
}

ImageKind imageKindOf(std::span<const uint8_t> b)
{
	const auto starts = [&](std::string_view magic) {
		return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
	};
	if (starts("\x89PNG\r\n\x1a\n"))
		return ImageKind::Png;
	if (starts("\xFF\xD8\xFF"))
		return ImageKind::Jpeg;
	if (starts("GIF87a") || starts("GIF89a"))
		return ImageKind::Gif;
	if (starts("BM"))
		return ImageKind::Bmp;
	if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7')
		return ImageKind::Pnm;
	if (isWebp(b))
		return ImageKind::Webp;
	if (const char *heif = heifKind(b))
		return std::strcmp(heif, "AVIF") == 0 ? ImageKind::Avif : ImageKind::Heic;
	if (isSvg(b))
		return ImageKind::Svg;
	return ImageKind::Unknown;
}

const char *imageKindName(ImageKind kind)
{
	switch (kind) {
	case ImageKind::Png:
		return "PNG";
	case ImageKind::Jpeg:
		return "JPEG";
	case ImageKind::Gif:
		return "GIF";
	case ImageKind::Bmp:
		return "BMP";
	case ImageKind::Pnm:
		return "PNM image";
	case ImageKind::Webp:
		return "WebP";
	case ImageKind::Heic:
		return "HEIC";
	case ImageKind::Avif:
		return "AVIF";
	case ImageKind::Svg:
		return "SVG";
	case ImageKind::Unknown:
		break;
	}
	return nullptr;
}

} // namespace placard
