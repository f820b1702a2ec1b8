// HEIC and AVIF through libheif. The container states each picture's size;
// libheif refuses one beyond the limit it is given while it reads the
// boxes, so the pixel limits hold before any picture data is decoded. A
// HEIF file says how to turn its picture upright in its own boxes (irot,
// imir), which libheif applies; its EXIF Orientation only repeats them.
#include "tool/image/heif_decode.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <libheif/heif.h>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_file.h"

namespace placard {

namespace {

// The decoder's threads: a HEIC from a phone is a grid of tiles.
constexpr int HEIF_THREADS = 4;

struct HeifDeleter {
	void operator()(heif_context *c) const { heif_context_free(c); }
	void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
	void operator()(heif_image *i) const { heif_image_release(i); }
	void operator()(heif_decoding_options *o) const { heif_decoding_options_free(o); }
};

struct OpenHeif {
	std::unique_ptr<heif_context, HeifDeleter> context;
	std::unique_ptr<heif_image_handle, HeifDeleter> primary;
	int width = 0;
	int height = 0;
};

void check(const heif_error &error, const std::string &name, const char *kind)
{
	if (error.code == heif_error_Ok)
		return;
	std::string why = std::string("the ") + kind + " is damaged";
	// libheif reports its own limits as a failed allocation.
	if (error.code == heif_error_Memory_allocation_error &&
	    error.subcode != heif_suberror_Security_limit_exceeded)
		throw std::bad_alloc();
	if (error.code == heif_error_Unsupported_feature ||
	    error.code == heif_error_Unsupported_filetype)
		why = std::string("the ") + kind + " is of a kind that cannot be read";
	if (error.code == heif_error_Invalid_input && error.subcode == heif_suberror_End_of_data)
		why = std::string("the ") + kind + " ends early";
	if (error.subcode == heif_suberror_Security_limit_exceeded)
		why = std::string("the ") + kind + " is too large to decode";
	throw ToolError(shown(name) + ": " + why +
	                (error.message ? std::string(" (") + error.message + ")" : ""));
}

OpenHeif openHeif(std::span<const uint8_t> bytes, const std::string &name, bool asStored)
{
	const char *kind = heifKind(bytes);
	kind = kind ? kind : "HEIF";
	OpenHeif f;
	f.context.reset(heif_context_alloc());
	if (!f.context)
		throw std::bad_alloc();
	// libheif counts its limit as a square's side: no picture may have more
	// pixels than that square.
	heif_context_set_maximum_image_size_limit(
	    f.context.get(), static_cast<int>(std::sqrt(static_cast<double>(WHOLE_PIXEL_LIMIT))));
	heif_context_set_max_decoding_threads(f.context.get(), HEIF_THREADS);
	check(heif_context_read_from_memory_without_copy(f.context.get(), bytes.data(), bytes.size(),
	                                                 nullptr),
	      name, kind);
	heif_image_handle *handle = nullptr;
	check(heif_context_get_primary_image_handle(f.context.get(), &handle), name, kind);
	f.primary.reset(handle);
	f.width =
	    asStored ? heif_image_handle_get_ispe_width(handle) : heif_image_handle_get_width(handle);
	f.height =
	    asStored ? heif_image_handle_get_ispe_height(handle) : heif_image_handle_get_height(handle);
	const uint64_t pixels = static_cast<uint64_t>(std::max(f.width, 0)) * std::max(f.height, 0);
	if (f.width <= 0 || f.height <= 0)
		throw ToolError(shown(name) + ": the " + kind + " has no pixels");
	if (pixels > WHOLE_PIXEL_LIMIT || f.width > static_cast<int>(SIDE_LIMIT) ||
	    f.height > static_cast<int>(SIDE_LIMIT))
		throw ToolError(shown(name) + ": the picture is " + std::to_string(f.width) + " x " +
		                std::to_string(f.height) + " pixels, too many to decode (more than " +
		                std::to_string(WHOLE_PIXEL_LIMIT) + ")");
	return f;
}

} // namespace

std::array<int, 2> heifSize(std::span<const uint8_t> bytes, const std::string &name, bool asStored)
{
	const OpenHeif f = openHeif(bytes, name, asStored);
	return {f.width, f.height};
}

void decodeHeif(std::span<const uint8_t> bytes, const std::string &name, bool asStored,
                RowSink &rows)
{
	const OpenHeif f = openHeif(bytes, name, asStored);
	const char *kind = heifKind(bytes);
	kind = kind ? kind : "HEIF";
	std::unique_ptr<heif_decoding_options, HeifDeleter> options(heif_decoding_options_alloc());
	if (!options)
		throw std::bad_alloc();
	options->ignore_transformations = asStored ? 1 : 0;
	heif_image *decoded = nullptr;
	check(heif_decode_image(f.primary.get(), &decoded, heif_colorspace_RGB,
	                        heif_chroma_interleaved_RGBA, options.get()),
	      name, kind);
	const std::unique_ptr<heif_image, HeifDeleter> image(decoded);
	int stride = 0;
	const uint8_t *plane =
	    heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
	const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
	const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
	if (!plane || w <= 0 || h <= 0 || stride < w * 4 ||
	    static_cast<uint64_t>(w) * h > WHOLE_PIXEL_LIMIT)
		throw ToolError(shown(name) + ": the " + std::string(kind) +
		                " is damaged (no picture in it)");
	rows.begin(w, h, w, h);
	for (int y = 0; y < h; ++y)
		rows.row(plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
}

} // namespace placard
