// WebP through libwebp. Its header gives the size before anything is
// decoded, so the pixel limits are kept before libwebp allocates a thing.
#include "tool/image/webp_decode.h"

#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_file.h"

namespace placard {

namespace {

// Reads WebP bytes in three independent ways: the size from the header, the EXIF chunk through the
// demuxer, and the pixels as RGBA rows pushed into a RowSink. Decoding checks the header and the
// pixel count first, then takes the animation decoder for a first frame or the plain decoder for a
// still. On both paths begin comes once, before the rows from top to bottom, and after the last
// check that can throw here, so a refused file leaves the sink untouched.
const char *statusWords(VP8StatusCode status)
{
	switch (status) {
	case VP8_STATUS_OUT_OF_MEMORY:
		return "out of memory while decoding the WebP";
	case VP8_STATUS_NOT_ENOUGH_DATA:
		return "the WebP ends early";
	case VP8_STATUS_UNSUPPORTED_FEATURE:
		return "the WebP is of a kind that cannot be read";
	default:
		return "the WebP is damaged";
	}
}

struct DemuxDeleter {
	void operator()(WebPDemuxer *d) const { WebPDemuxDelete(d); }
	void operator()(WebPAnimDecoder *d) const { WebPAnimDecoderDelete(d); }
};

} // namespace

std::array<int, 2> webpSize(std::span<const uint8_t> bytes, const std::string &name)
{
	WebPBitstreamFeatures features{};
	const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
	if (status != VP8_STATUS_OK)
		throw ToolError(shown(name) + ": " + statusWords(status));
	return {features.width, features.height};
}

std::span<const uint8_t> webpExif(std::span<const uint8_t> bytes)
{
	const WebPData data{bytes.data(), bytes.size()};
	std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
	// A file that the demuxer refuses counts as one without EXIF; this function reports no error.
	if (!demux)
		return {};
	WebPChunkIterator chunk{};
	std::span<const uint8_t> exif;
	// libwebp numbers chunks from 1, so this takes the first EXIF chunk. The span points into
	// `bytes`, not into the demuxer, so it outlives the demuxer but not the caller's buffer.
	if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk))
		exif = {chunk.chunk.bytes, chunk.chunk.size};
	WebPDemuxReleaseChunkIterator(&chunk);
	return exif;
}

void decodeWebp(std::span<const uint8_t> bytes, const std::string &name, RowSink &rows)
{
	WebPBitstreamFeatures features{};
	VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
	if (status != VP8_STATUS_OK)
		throw ToolError(shown(name) + ": " + statusWords(status));
	// Multiplied in 64 bits: a canvas of 65536 x 65535 has 4294901760 pixels, more than a 32-bit
	// int holds.
	const uint64_t pixels = static_cast<uint64_t>(features.width) * features.height;
	if (pixels > WHOLE_PIXEL_LIMIT)
		throw ToolError(shown(name) + ": the picture is " + std::to_string(features.width) + " x " +
		                std::to_string(features.height) + " pixels, too many to decode");
	if (features.has_animation) {
		// The first frame, laid on the animation's canvas.
		WebPAnimDecoderOptions options{};
		if (!WebPAnimDecoderOptionsInit(&options))
			throw ToolError(shown(name) + ": the WebP decoder cannot start");
		options.color_mode = MODE_RGBA;
		options.use_threads = 0;
		const WebPData data{bytes.data(), bytes.size()};
		std::unique_ptr<WebPAnimDecoder, DemuxDeleter> decoder(WebPAnimDecoderNew(&data, &options));
		WebPAnimInfo info{};
		if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
			throw ToolError(shown(name) + ": the WebP is damaged");
		// The rows below are cut by this canvas size, not by the one in `features`, so the limit
		// is applied to it too.
		if (static_cast<uint64_t>(info.canvas_width) * info.canvas_height > WHOLE_PIXEL_LIMIT)
			throw ToolError(shown(name) + ": the WebP's canvas is too large to decode");
		uint8_t *frame = nullptr;
		int timestamp = 0;
		if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
			throw ToolError(shown(name) +
			                ": the WebP is damaged, or ends early, in its first frame");
		const int w = static_cast<int>(info.canvas_width), h = static_cast<int>(info.canvas_height);
		rows.begin(w, h, w, h);
		// The frame belongs to the decoder and is packed without padding: at w = 100, row 2 begins
		// at byte 800.
		for (int y = 0; y < h; ++y)
			rows.row(frame + static_cast<std::size_t>(y) * w * 4);
		return;
	}
	WebPDecoderConfig config{};
	if (!WebPInitDecoderConfig(&config))
		throw ToolError(shown(name) + ": the WebP decoder cannot start");
	config.output.colorspace = MODE_RGBA;
	status = WebPDecode(bytes.data(), bytes.size(), &config);
	// Takes over the output buffer before the status is tested, so that it is freed on the throw
	// as well.
	std::unique_ptr<WebPDecBuffer, void (*)(WebPDecBuffer *)> output(&config.output,
	                                                                 WebPFreeDecBuffer);
	if (status != VP8_STATUS_OK)
		throw ToolError(shown(name) + ": " + statusWords(status));
	const WebPRGBABuffer &rgba = config.output.u.RGBA;
	const int w = config.output.width, h = config.output.height;
	rows.begin(w, h, w, h);
	// Rows are stepped by libwebp's own stride, which need not equal w * 4.
	for (int y = 0; y < h; ++y)
		rows.row(rgba.rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba.stride));
}

} // namespace placard
