// SVG through librsvg and cairo. A handle made from memory has no base
// file, so librsvg loads nothing that the document refers to; its own
// limits hold on the XML (the number of elements, the depth of
// references).
//
// librsvg is loaded when the first SVG is read, not linked: it brings GLib,
// whose allocations end the program when the memory runs out, and whose
// start-up allocates before main. Linked, every command would abort where
// the memory is short instead of saying so in one line with status 1.
#include "tool/image/svg_decode.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <librsvg/rsvg.h>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_file.h"

namespace placard {

namespace {

// Cairo's surfaces have at most this many pixels on a side.
constexpr int CAIRO_SIDE_LIMIT = 32767;

// The library's runtime, as Debian's librsvg2-2 installs it.
constexpr const char *RSVG_LIBRARY = "librsvg-2.so.2";

// The functions of librsvg, and of the GLib and cairo that it brings.
struct Rsvg {
	decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
	decltype(&rsvg_handle_get_intrinsic_size_in_pixels) sizeInPixels = nullptr;
	decltype(&rsvg_handle_get_intrinsic_dimensions) dimensions = nullptr;
	decltype(&rsvg_handle_render_document) render = nullptr;
	decltype(&g_object_unref) unref = nullptr;
	decltype(&g_error_free) errorFree = nullptr;
	decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
	decltype(&cairo_surface_status) surfaceStatus = nullptr;
	decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
	decltype(&cairo_surface_flush) surfaceFlush = nullptr;
	decltype(&cairo_image_surface_get_data) surfaceData = nullptr;
	decltype(&cairo_image_surface_get_stride) surfaceStride = nullptr;
	decltype(&cairo_create) create = nullptr;
	decltype(&cairo_destroy) destroy = nullptr;
};

template <typename F>
void find(void *library, const char *name, F &f, std::string &missing)
{
	f = reinterpret_cast<F>(::dlsym(library, name));
	if (!f)
		missing = name;
}

// Loaded once, for the rest of the run; throws ToolError naming `name`
// where it cannot be.
const Rsvg &rsvg(const std::string &name)
{
	static const Rsvg *loaded = nullptr;
	static std::string failure;
	if (!loaded && failure.empty()) {
		void *library = ::dlopen(RSVG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
		static Rsvg r;
		std::string missing;
		if (!library) {
			const char *why = ::dlerror();
			failure = why ? why : "not found";
		} else {
			find(library, "rsvg_handle_new_from_data", r.newFromData, missing);
			find(library, "rsvg_handle_get_intrinsic_size_in_pixels", r.sizeInPixels, missing);
			find(library, "rsvg_handle_get_intrinsic_dimensions", r.dimensions, missing);
			find(library, "rsvg_handle_render_document", r.render, missing);
			find(library, "g_object_unref", r.unref, missing);
			find(library, "g_error_free", r.errorFree, missing);
			find(library, "cairo_image_surface_create", r.surfaceCreate, missing);
			find(library, "cairo_surface_status", r.surfaceStatus, missing);
			find(library, "cairo_surface_destroy", r.surfaceDestroy, missing);
			find(library, "cairo_surface_flush", r.surfaceFlush, missing);
			find(library, "cairo_image_surface_get_data", r.surfaceData, missing);
			find(library, "cairo_image_surface_get_stride", r.surfaceStride, missing);
			find(library, "cairo_create", r.create, missing);
			find(library, "cairo_destroy", r.destroy, missing);
			if (missing.empty())
				loaded = &r;
			else
				failure = "it has no " + missing;
		}
	}
	if (!loaded)
		throw ToolError(
		    shown(name) + ": an SVG, and " + RSVG_LIBRARY +
		    " (Debian's librsvg2-2) that draws SVG pictures cannot be loaded: " + failure);
	return *loaded;
}

struct GObjectUnref {
	void operator()(RsvgHandle *h) const { rsvg("").unref(h); }
	void operator()(cairo_surface_t *s) const { rsvg("").surfaceDestroy(s); }
	void operator()(cairo_t *c) const { rsvg("").destroy(c); }
};

// The message of a GLib error, which it frees.
std::string errorText(GError *error, const char *otherwise)
{
	const std::string why = error && error->message ? error->message : otherwise;
	if (error)
		rsvg("").errorFree(error);
	return why;
}

struct Svg {
	std::unique_ptr<RsvgHandle, GObjectUnref> handle;
	double width = 0;
	double height = 0;
};

Svg openSvg(std::span<const uint8_t> bytes, const std::string &name)
{
	const Rsvg &r = rsvg(name);
	GError *error = nullptr;
	Svg svg;
	svg.handle.reset(r.newFromData(bytes.data(), bytes.size(), &error));
	if (!svg.handle)
		throw ToolError(shown(name) + ": the SVG is damaged (" + errorText(error, "unreadable") +
		                ")");
	if (!r.sizeInPixels(svg.handle.get(), &svg.width, &svg.height)) {
		gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
		RsvgLength width{}, height{};
		RsvgRectangle viewBox{};
		r.dimensions(svg.handle.get(), &hasWidth, &width, &hasHeight, &height, &hasViewBox,
		             &viewBox);
		if (!hasViewBox)
			throw ToolError(shown(name) +
			                ": the SVG gives neither its size in pixels nor a viewBox, "
			                "so its shape is unknown");
		svg.width = viewBox.width, svg.height = viewBox.height;
	}
	if (!(svg.width > 0) || !(svg.height > 0) || !std::isfinite(svg.width) ||
	    !std::isfinite(svg.height))
		throw ToolError(shown(name) + ": the SVG has no area (its size is " +
		                std::to_string(svg.width) + " x " + std::to_string(svg.height) + ")");
	return svg;
}

// A size of the shape of `width` x `height` within `side` on each side and
// `pixels` in all, and at least one pixel on each.
std::array<int, 2> within(double width, double height, double side, double pixels)
{
	const double scale =
	    std::min({1.0, side / width, side / height, std::sqrt(pixels / (width * height))});
	const auto round = [](double v) { return std::max(1, static_cast<int>(std::ceil(v - 1e-6))); };
	return {round(width * scale), round(height * scale)};
}

} // namespace

std::array<int, 2> svgSize(std::span<const uint8_t> bytes, const std::string &name)
{
	const Svg svg = openSvg(bytes, name);
	return within(svg.width, svg.height, static_cast<double>(SIDE_LIMIT),
	              static_cast<double>(PIXEL_LIMIT));
}

void decodeSvg(std::span<const uint8_t> bytes, const std::string &name, const TargetSize &target,
               RowSink &rows)
{
	const Svg svg = openSvg(bytes, name);
	const Rsvg &r = rsvg(name);
	const std::array<int, 2> planned = within(
	    svg.width, svg.height, static_cast<double>(SIDE_LIMIT), static_cast<double>(PIXEL_LIMIT));
	const std::array<int, 2> wanted = target(planned[0], planned[1]);
	const std::array<int, 2> size =
	    within(std::max(wanted[0], 1), std::max(wanted[1], 1), CAIRO_SIDE_LIMIT,
	           static_cast<double>(WHOLE_PIXEL_LIMIT));
	const int w = size[0], h = size[1];
	std::unique_ptr<cairo_surface_t, GObjectUnref> surface(
	    r.surfaceCreate(CAIRO_FORMAT_ARGB32, w, h));
	if (r.surfaceStatus(surface.get()) != CAIRO_STATUS_SUCCESS)
		throw std::bad_alloc();
	{
		std::unique_ptr<cairo_t, GObjectUnref> cr(r.create(surface.get()));
		const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
		GError *error = nullptr;
		if (!r.render(svg.handle.get(), cr.get(), &viewport, &error))
			throw ToolError(shown(name) + ": the SVG cannot be drawn (" +
			                errorText(error, "unknown") + ")");
	}
	r.surfaceFlush(surface.get());
	const uint8_t *data = r.surfaceData(surface.get());
	const int stride = r.surfaceStride(surface.get());
	// Cairo's pixels are 32-bit words of premultiplied alpha, red, green
	// and blue.
	std::vector<uint8_t> line(static_cast<std::size_t>(w) * 4);
	rows.begin(w, h, planned[0], planned[1]);
	for (int y = 0; y < h; ++y) {
		const auto *px =
		    reinterpret_cast<const uint32_t *>(data + static_cast<std::size_t>(y) * stride);
		for (int x = 0; x < w; ++x) {
			const uint32_t p = px[x];
			const uint32_t a = p >> 24;
			uint8_t *o = &line[static_cast<std::size_t>(x) * 4];
			for (int c = 0; c < 3; ++c) {
				const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
				o[c] = static_cast<uint8_t>(a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0);
			}
			o[3] = static_cast<uint8_t>(a);
		}
		rows.row(line.data());
	}
}

} // namespace placard
