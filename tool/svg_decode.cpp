// SVG through librsvg and cairo. A handle made from memory has no base
// file, so librsvg loads nothing that the document refers to; its own
// limits hold on the XML (the number of elements, the depth of
// references).
#include "tool/svg_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <librsvg/rsvg.h>

#include "tool/image_file.h"
#include "tool/tool_error.h"

namespace placard {

namespace {

// Cairo's surfaces have at most this many pixels on a side.
constexpr int CAIRO_SIDE_LIMIT = 32767;
// How far into the file the <svg element is looked for.
constexpr std::size_t SVG_SNIFF_BYTES = 4096;

struct GObjectUnref {
	void operator()(RsvgHandle *h) const { g_object_unref(h); }
	void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
	void operator()(cairo_t *c) const { cairo_destroy(c); }
};

struct Svg {
	std::unique_ptr<RsvgHandle, GObjectUnref> handle;
	double width = 0;
	double height = 0;
};

Svg openSvg(std::span<const uint8_t> bytes, const std::string &name)
{
	GError *error = nullptr;
	Svg svg;
	svg.handle.reset(rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error));
	if (!svg.handle) {
		const std::string why = error && error->message ? error->message : "unreadable";
		if (error)
			g_error_free(error);
		throw ToolError(name + ": the SVG is damaged (" + why + ")");
	}
	if (!rsvg_handle_get_intrinsic_size_in_pixels(svg.handle.get(), &svg.width, &svg.height)) {
		gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
		RsvgLength width{}, height{};
		RsvgRectangle viewBox{};
		rsvg_handle_get_intrinsic_dimensions(svg.handle.get(), &hasWidth, &width, &hasHeight,
		                                     &height, &hasViewBox, &viewBox);
		if (!hasViewBox)
			throw ToolError(name + ": the SVG gives neither its size in pixels nor a viewBox, "
			                       "so its shape is unknown");
		svg.width = viewBox.width, svg.height = viewBox.height;
	}
	if (!(svg.width > 0) || !(svg.height > 0) || !std::isfinite(svg.width) ||
	    !std::isfinite(svg.height))
		throw ToolError(name + ": the SVG has no area (its size is " + std::to_string(svg.width) +
		                " x " + std::to_string(svg.height) + ")");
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
	const std::array<int, 2> planned = within(
	    svg.width, svg.height, static_cast<double>(SIDE_LIMIT), static_cast<double>(PIXEL_LIMIT));
	const std::array<int, 2> wanted = target(planned[0], planned[1]);
	const std::array<int, 2> size =
	    within(std::max(wanted[0], 1), std::max(wanted[1], 1), CAIRO_SIDE_LIMIT,
	           static_cast<double>(WHOLE_PIXEL_LIMIT));
	const int w = size[0], h = size[1];
	std::unique_ptr<cairo_surface_t, GObjectUnref> surface(
	    cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
	if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
		throw std::bad_alloc();
	{
		std::unique_ptr<cairo_t, GObjectUnref> cr(cairo_create(surface.get()));
		const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
		GError *error = nullptr;
		if (!rsvg_handle_render_document(svg.handle.get(), cr.get(), &viewport, &error)) {
			const std::string why = error && error->message ? error->message : "unknown";
			if (error)
				g_error_free(error);
			throw ToolError(name + ": the SVG cannot be drawn (" + why + ")");
		}
	}
	cairo_surface_flush(surface.get());
	const uint8_t *data = cairo_image_surface_get_data(surface.get());
	const int stride = cairo_image_surface_get_stride(surface.get());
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
