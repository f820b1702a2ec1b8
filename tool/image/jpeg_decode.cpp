// Decoding JPEG with libjpeg-turbo, at the smallest of its scaling factors
// (1/8, 2/8, ... 8/8 of the full size) that still leaves at least the size
// the picture is to be scaled to. Reducing in the DCT averages the pixels
// of each block, so the later resampling sees a clean picture.
//
// libjpeg reports its errors by a long jump: the jump lands in run(),
// whose frame holds nothing that needs destroying, and the C++ side (the
// sink, which may throw) is called between libjpeg's calls only.
#include "tool/image/jpeg_decode.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"

namespace placard {

namespace {

struct ErrorManager {
	jpeg_error_mgr base{};
	std::jmp_buf jump{};
	char message[JMSG_LENGTH_MAX] = {};
	char warning[JMSG_LENGTH_MAX] = {}; // the first warning
	int scanLimit = JPEG_SCAN_LIMIT;
	bool tooManyScans = false;
};

ErrorManager &manager(j_common_ptr cinfo)
{
	return *reinterpret_cast<ErrorManager *>(cinfo->err);
}

void onError(j_common_ptr cinfo)
{
	ErrorManager &m = manager(cinfo);
	(*cinfo->err->format_message)(cinfo, m.message);
	std::longjmp(m.jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
	ErrorManager &m = manager(cinfo);
	if (level >= 0)
		return; // trace messages
	if (cinfo->err->num_warnings++ == 0)
		(*cinfo->err->format_message)(cinfo, m.warning);
}

void onProgress(j_common_ptr cinfo)
{
	ErrorManager &m = manager(cinfo);
	if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > m.scanLimit) {
		m.tooManyScans = true;
		std::snprintf(m.message, sizeof m.message, "more than %d scans", m.scanLimit);
		std::longjmp(m.jump, 1);
	}
}

struct Decompressor {
	jpeg_decompress_struct cinfo{};
	ErrorManager errors;
	jpeg_progress_mgr progress{};
	bool created = false;
	~Decompressor()
	{
		if (created)
			jpeg_destroy_decompress(&cinfo);
	}
};

enum class Step { Header, Start, Row, Finish };

// Does `step`; false when libjpeg failed (its message in the manager).
bool run(Decompressor &d, Step step, std::span<const uint8_t> bytes, JSAMPROW row)
{
	if (setjmp(d.errors.jump))
		return false;
	switch (step) {
	case Step::Header:
		jpeg_create_decompress(&d.cinfo);
		d.created = true;
		jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
		jpeg_read_header(&d.cinfo, TRUE);
		break;
	case Step::Start:
		jpeg_start_decompress(&d.cinfo);
		break;
	case Step::Row:
		jpeg_read_scanlines(&d.cinfo, &row, 1);
		break;
	case Step::Finish:
		jpeg_finish_decompress(&d.cinfo);
		break;
	}
	return true;
}

} // namespace

namespace {

[[noreturn]] void fail(const Decompressor &d, const std::string &name)
{
	throw ToolError(shown(name) + ": the JPEG is damaged: " + d.errors.message);
}

void readHeader(Decompressor &d, std::span<const uint8_t> bytes, const std::string &name)
{
	d.cinfo.err = jpeg_std_error(&d.errors.base);
	d.errors.base.error_exit = onError;
	d.errors.base.emit_message = onMessage;
	if (!run(d, Step::Header, bytes, nullptr))
		fail(d, name);
}

} // namespace

std::array<int, 2> jpegSize(std::span<const uint8_t> bytes, const std::string &name)
{
	Decompressor d;
	readHeader(d, bytes, name);
	return {static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height)};
}

void decodeJpeg(std::span<const uint8_t> bytes, const std::string &name, const TargetSize &target,
                RowSink &rows, const std::function<void(const std::string &)> &warn)
{
	Decompressor d;
	readHeader(d, bytes, name);
	const auto fail = [&] { placard::fail(d, name); };
	jpeg_decompress_struct &c = d.cinfo;
	const int width = static_cast<int>(c.image_width), height = static_cast<int>(c.image_height);
	if (c.progressive_mode) {
		uint64_t blocks = 0;
		for (int i = 0; i < c.num_components; ++i)
			blocks += uint64_t(c.comp_info[i].width_in_blocks) * c.comp_info[i].height_in_blocks;
		const uint64_t bytesNeeded = blocks * sizeof(JBLOCK);
		if (bytesNeeded > JPEG_COEFFICIENT_LIMIT)
			throw ToolError(shown(name) + ": the JPEG is progressive and " + std::to_string(width) +
			                " x " + std::to_string(height) + " pixels: decoding it takes " +
			                std::to_string(bytesNeeded >> 20) + " MB, more than the " +
			                std::to_string(JPEG_COEFFICIENT_LIMIT >> 20) + " MB allowed");
		d.errors.scanLimit = static_cast<int>(std::clamp<uint64_t>(
		    JPEG_SCAN_BLOCK_LIMIT / std::max<uint64_t>(blocks, 1), 16, JPEG_SCAN_LIMIT));
	}
	d.progress.progress_monitor = onProgress;
	c.progress = &d.progress;
	c.mem->max_memory_to_use = static_cast<long>(JPEG_COEFFICIENT_LIMIT + (std::size_t(64) << 20));
	// The smallest scaling factor that is at least the wanted size.
	const std::array<int, 2> want = target ? target(width, height) : std::array{width, height};
	c.scale_num = 8;
	c.scale_denom = 8;
	for (unsigned m = 1; m < 8; ++m) {
		const auto scaled = [&](int n) { return (static_cast<uint64_t>(n) * m + 7) / 8; };
		if (scaled(width) >= static_cast<uint64_t>(want[0]) &&
		    scaled(height) >= static_cast<uint64_t>(want[1])) {
			c.scale_num = m;
			break;
		}
	}
	// Adobe's CMYK is stored inverted: each colour is its level times
	// the black level.
	const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
	c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
	if (!run(d, Step::Start, bytes, nullptr))
		fail();
	const int outWidth = static_cast<int>(c.output_width);
	const int outHeight = static_cast<int>(c.output_height);
	rows.begin(outWidth, outHeight, width, height);
	std::vector<uint8_t> row(static_cast<std::size_t>(outWidth) * 4);
	for (int y = 0; y < outHeight; ++y) {
		if (!run(d, Step::Row, bytes, row.data()))
			fail();
		if (cmyk)
			for (std::size_t x = 0; x < row.size(); x += 4) {
				const unsigned k = row[x + 3];
				for (int i = 0; i < 3; ++i)
					row[x + i] = static_cast<uint8_t>((row[x + i] * k + 127) / 255);
				row[x + 3] = 255;
			}
		rows.row(row.data());
	}
	if (!run(d, Step::Finish, bytes, nullptr))
		fail();
	if (d.errors.base.num_warnings > 0)
		warn(shown(name) +
		     ": the JPEG is damaged, shown as the decoder made it out: " + d.errors.warning);
}

} // namespace placard
