// SVG pictures through librsvg, drawn at the size that the screen needs,
// never at a size that the file claims.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tool/image/image.h"

namespace placard {

// Whether `bytes` look like an SVG document: an XML text whose first
// element, within its first few kilobytes, is <svg.
bool isSvg(std::span<const uint8_t> bytes);

// The size the picture is planned at: its own size in pixels where it
// gives one, else its viewBox's, each brought within the limits on a side
// with its shape kept. Throws ToolError naming `name` where librsvg cannot
// read it or it gives neither.
std::array<int, 2> svgSize(std::span<const uint8_t> bytes, const std::string &name);

// Draws the SVG into `rows`, 8-bit RGBA, whole, at the size that `target`
// gives for its planned size (svgSize), or smaller where that would pass
// the pixel limits. Nothing outside `bytes` is loaded: an image or a style
// that it refers to is left out.
void decodeSvg(std::span<const uint8_t> bytes, const std::string &name, const TargetSize &target,
               RowSink &rows);

} // namespace placard
