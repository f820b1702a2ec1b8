// The picture decoder's speed against honest baselines measured in the same
// run: drawPicture of a Package beside (a) a tight run-length loop over the
// same pairs into a byte array, the most that the format allows, checked to
// give the same frame, and (b) a copy of one frame of that size, once as a
// plain loop of wide stores and once through glibc's memcpy.
//
// The Packages: a photograph (a photo-like picture made here and turned into
// a Package by the authoring tool's own code, as `placard build --fit` does),
// a synthetic picture with the run lengths of a typical announcement, the
// worst case (1024 x 768, every run of length 1) and the best case (every
// run 255 long).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/display_factory.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "pc/soft_kit.h"
#include "picture/picture_decoder.h"
#include "ratio_reporter.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#ifdef PLACARD_BENCH_WITH_TOOL
#include "bench/synthetic_photo.h"
#include "tool/common/kit_modes.h"
#include "tool/image/image.h"
#include "tool/image/image_transforms.h"
#include "tool/package/package_writer.h"
#endif

#ifdef __linux__
// Every large block of this program (the kit's canvas, the Package's bytes,
// the tight loop's frame and pairs) on its own 2 MiB-aligned mapping backed
// by huge pages where the kernel gives them: the decoder and its baselines
// then work on memory placed alike, and a run's figures do not depend on
// where the pages of each buffer happen to land.
namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t LARGE_BLOCK = std::size_t{256} << 10;
constexpr uint64_t LARGE_MAGIC = 0x50434C4152474521u;

struct LargeHeader {
	uint64_t magic;
	void *mapping;
	std::size_t length;
};

void *allocate(std::size_t n)
{
	if (n >= LARGE_BLOCK) {
		// A header page before the aligned block, and slack to align it.
		const std::size_t body = (n + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
		const std::size_t length = body + 2 * HUGE_PAGE;
		void *mapping =
		    mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (mapping == MAP_FAILED)
			throw std::bad_alloc();
		const auto start = reinterpret_cast<uintptr_t>(mapping);
		const uintptr_t block = (start + HUGE_PAGE + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
		madvise(reinterpret_cast<void *>(block), body, MADV_HUGEPAGE);
		auto *header = reinterpret_cast<LargeHeader *>(block - sizeof(LargeHeader));
		*header = LargeHeader{LARGE_MAGIC, mapping, length};
		return reinterpret_cast<void *>(block);
	}
	if (void *p = std::malloc(n == 0 ? 1 : n))
		return p;
	throw std::bad_alloc();
}

__attribute__((noinline)) void release(void *p) noexcept
{
	if (!p)
		return;
	// malloc never hands out a 2 MiB-aligned block with its header in the
	// same place, and the page before one of ours is always mapped.
	if ((reinterpret_cast<uintptr_t>(p) & (HUGE_PAGE - 1)) == 0) {
		auto *header =
		    reinterpret_cast<LargeHeader *>(static_cast<uint8_t *>(p) - sizeof(LargeHeader));
		if (header->magic == LARGE_MAGIC) {
			munmap(header->mapping, header->length);
			return;
		}
	}
	std::free(p);
}

} // namespace

void *operator new(std::size_t n)
{
	return allocate(n);
}
void *operator new[](std::size_t n)
{
	return allocate(n);
}
void operator delete(void *p) noexcept
{
	release(p);
}
void operator delete[](void *p) noexcept
{
	release(p);
}
void operator delete(void *p, std::size_t) noexcept
{
	release(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
	release(p);
}
#endif

namespace {

// A small deterministic generator, so that every run draws the same picture.
class Random {
public:
	explicit Random(uint32_t seed) : state_(seed) {}
	uint32_t next()
	{
		state_ ^= state_ << 13;
		state_ ^= state_ >> 17;
		state_ ^= state_ << 5;
		return state_;
	}
	int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
	uint32_t state_ = 1;
};

struct PictureCase {
	std::string name;
	std::vector<uint8_t> package; // header, palette, rows, SectionCode
	int mode = 0;
	int width = 0;
	int height = 0;
	std::size_t rowsAt = 0; // offset of the first pair
	long long pairs = 0;
	long long singles = 0; // runs of length 1
	std::size_t frameBytes() const { return static_cast<std::size_t>(width) * height; }
};

std::vector<uint8_t> header(int mode, int width, int height, int paletteCount)
{
	return {static_cast<uint8_t>(mode),   static_cast<uint8_t>(width >> 8),
	        static_cast<uint8_t>(width),  static_cast<uint8_t>(height >> 8),
	        static_cast<uint8_t>(height), static_cast<uint8_t>(paletteCount)};
}

// Counts the pairs of the rows the way the decoder walks them.
void countPairs(PictureCase &c)
{
	std::size_t at = c.rowsAt;
	const int lastX = c.width - 1;
	for (int y = 0; y < c.height; ++y) {
		int x = 0;
		do {
			const int run = c.package.at(at + 1);
			at += 2;
			++c.pairs;
			c.singles += run == 1 ? 1 : 0;
			x += run;
		} while (x < lastX);
	}
	if (c.package.at(at) != 0)
		throw std::logic_error("picture_bench: " + c.name + ": no SectionCode after the rows");
}

// The lengths of a row's longer runs: `count` runs of 2 to 255 that add up
// to `total`, uneven like the runs of a real picture.
std::vector<int> longRuns(Random &random, int count, int total, bool withLongest)
{
	constexpr int LONGEST_RUN = 255;
	std::vector<int> runs(static_cast<std::size_t>(count), 0);
	int first = 0;
	if (withLongest) {
		runs[0] = LONGEST_RUN;
		total -= LONGEST_RUN;
		first = 1;
	}
	const int share = count - first;
	for (int i = first; i < count; ++i)
		runs[static_cast<std::size_t>(i)] = total / share + (i - first < total % share ? 1 : 0);
	for (int step = 0; step < 4 * share; ++step) {
		auto &from = runs[static_cast<std::size_t>(first + random.below(share))];
		auto &to = runs[static_cast<std::size_t>(first + random.below(share))];
		const int amount = random.below(24);
		if (&from != &to && from - amount >= 2 && to + amount <= LONGEST_RUN) {
			from -= amount;
			to += amount;
		}
	}
	return runs;
}

// Mode 25 with a 768-byte grey palette, 54,643 (colour, run) pairs over 480
// rows of exactly 640 pixels, 46,632 runs of 1, none of 0, the longest 255:
// the run lengths of a typical announcement's picture, at random places.
PictureCase syntheticCase()
{
	constexpr int WIDTH = 640;
	constexpr int HEIGHT = 480;
	constexpr int PAIRS = 54643;
	constexpr int SINGLE_RUNS = 46632;
	PictureCase c{"synthetic", header(25, WIDTH, HEIGHT, 255), 25, WIDTH, HEIGHT};
	for (int i = 0; i < 256; ++i)
		c.package.insert(c.package.end(), 3, static_cast<uint8_t>(i / 4));
	c.rowsAt = c.package.size();

	Random random(0x2B1D5EEDu);
	for (int y = 0; y < HEIGHT; ++y) {
		const int rowPairs = PAIRS / HEIGHT + (y < PAIRS % HEIGHT ? 1 : 0);
		const int rowSingles = SINGLE_RUNS / HEIGHT + (y < SINGLE_RUNS % HEIGHT ? 1 : 0);
		const int rowLong = rowPairs - rowSingles;
		const std::vector<int> lengths = longRuns(random, rowLong, WIDTH - rowSingles, y == 0);

		// Which of the row's pairs are the long runs.
		std::vector<bool> isLong(static_cast<std::size_t>(rowPairs), false);
		std::vector<int> slots(static_cast<std::size_t>(rowPairs));
		for (int i = 0; i < rowPairs; ++i)
			slots[static_cast<std::size_t>(i)] = i;
		for (int i = 0; i < rowLong; ++i) {
			const int j = i + random.below(rowPairs - i);
			std::swap(slots[static_cast<std::size_t>(i)], slots[static_cast<std::size_t>(j)]);
			isLong[static_cast<std::size_t>(slots[static_cast<std::size_t>(i)])] = true;
		}

		int x = 0;
		std::size_t nextLong = 0;
		for (int i = 0; i < rowPairs; ++i) {
			const int run = isLong[static_cast<std::size_t>(i)] ? lengths[nextLong++] : 1;
			const int colour = (x / 3 + y / 2 + random.below(8)) & 0xFF;
			c.package.push_back(static_cast<uint8_t>(colour));
			c.package.push_back(static_cast<uint8_t>(run));
			x += run;
		}
		if (x != WIDTH)
			throw std::logic_error("picture_bench: row " + std::to_string(y) + " adds up to " +
			                       std::to_string(x));
	}
	c.package.push_back(0); // SectionCode: nothing more follows
	return c;
}

// Rows whose every pair has the same run length, in colours that change
// with every pair, over the default palette.
PictureCase uniformCase(const std::string &name, int mode, int width, int height, int run)
{
	PictureCase c{name, header(mode, width, height, 0), mode, width, height};
	c.rowsAt = c.package.size();
	Random random(0x5EED1234u);
	for (int y = 0; y < height; ++y) {
		int x = 0;
		do {
			c.package.push_back(static_cast<uint8_t>(random.next()));
			c.package.push_back(static_cast<uint8_t>(run));
			x += run;
		} while (x < width - 1);
	}
	c.package.push_back(0);
	return c;
}

#ifdef PLACARD_BENCH_WITH_TOOL
// A 1280 x 960 photograph of a sky with clouds, textured hills and a lake,
// with a camera's grain, made into a mode 25 Package as `placard build --fit`
// makes one: scaled down, given its own palette and dithered.
PictureCase photoCase()
{
	constexpr int W = 1280;
	constexpr int H = 960;
	placard::RgbImage image{W, H, placard::bench::syntheticPhoto(W, H, 6.0)};

	const placard::KitMode &mode = *placard::findKitMode(25);
	placard::PlacementOptions placement;
	placement.fit = true;
	const placard::Layout layout = placard::planLayout(image.width, image.height, mode, placement);
	image = placard::resizeImage(image, layout.scaledWidth, layout.scaledHeight);
	placard::Quantized quantized = placard::quantizePicture(image, mode, {});
	placard::PackageContent content;
	content.modeCode = 25;
	content.width = quantized.picture.width;
	content.height = quantized.picture.height;
	content.paletteCount = static_cast<uint8_t>(quantized.picture.paletteCount);
	content.palette.assign(quantized.picture.palette.begin(),
	                       quantized.picture.palette.begin() + content.paletteCount + 1);
	content.pixels = std::move(quantized.picture.pixels);
	PictureCase c{"photo", placard::writePackage(content), 25, content.width, content.height};
	c.rowsAt = 6 + 3 * (static_cast<std::size_t>(content.paletteCount) + 1);
	return c;
}
#endif

std::vector<PictureCase> &cases()
{
	static std::vector<PictureCase> all;
	return all;
}

void makeCases()
{
#ifdef PLACARD_BENCH_WITH_TOOL
	cases().push_back(photoCase());
#else
	std::fprintf(stderr, "picture_bench: built without the authoring tool: no photograph\n");
#endif
	cases().push_back(syntheticCase());
	cases().push_back(uniformCase("worst", 27, 1024, 768, 1));
	cases().push_back(uniformCase("best", 25, 640, 480, 255));
	for (PictureCase &c : cases())
		countPairs(c);
}

// (a) The format's limit: the rows decoded straight from the bytes in memory
// into a frame of the picture's size, by the decoder's rules (a row ends once
// its runs reach width - 1, and its last pixel then takes the last pair's
// colour; a run of 0 paints x - 1 and x; what passes the width is cut off).
void tightLoop(const PictureCase &c, const uint8_t *package, uint8_t *frame)
{
	const uint8_t *p = package + c.rowsAt;
	const int width = c.width;
	const int lastX = width - 1;
	for (int y = 0; y < c.height; ++y) {
		uint8_t *row = frame + static_cast<std::size_t>(y) * width;
		int x = 0;
		uint8_t colour = 0;
		do {
			colour = p[0];
			const int run = p[1];
			p += 2;
			if (run == 1) {
				if (x < width)
					row[x] = colour;
			} else {
				const int from = std::max(run == 0 ? x - 1 : x, 0);
				const int to = std::min(x + run - 1, lastX);
				if (from <= to)
					placard::kit_detail::storeRun(row + from, colour,
					                              static_cast<std::size_t>(to - from + 1));
			}
			x += run;
		} while (x < lastX);
		row[lastX] = colour;
	}
}

// (b) A frame copy as a plain loop of 32-byte loads and stores. The
// attribute keeps the compiler from turning the loop back into a call of
// memcpy.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void
wideCopy(uint8_t *to, const uint8_t *from, std::size_t n)
{
	using Wide = uint8_t __attribute__((vector_size(32)));
	std::size_t i = 0;
	for (; i + 32 <= n; i += 32) {
		Wide v;
		std::memcpy(&v, from + i, 32);
		std::memcpy(to + i, &v, 32);
	}
	for (; i < n; ++i)
		to[i] = from[i];
}

// The PictureHeader after modeCode, read straight from the file as the
// driver reads it.
void readPictureHeader(placard::Presentation &p)
{
	uint8_t b[5] = {};
	for (auto &byte : b)
		p.stream.readDirectByte(byte);
	p.pictureWidth = static_cast<int16_t>(b[0] << 8 | b[1]);
	p.pictureHeight = static_cast<int16_t>(b[2] << 8 | b[3]);
	p.paletteCount = b[4];
}

void setCounters(benchmark::State &state, const PictureCase &c)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
	                        static_cast<int64_t>(c.frameBytes()));
}

void drawPictureBench(benchmark::State &state, const PictureCase *c)
{
	placard::Settings settings;
	settings.display = placard::DisplayKind::Headless;
	std::string error;
	auto display = placard::makeHeadlessDisplay(settings, error);
	if (!display) {
		state.SkipWithError(error.c_str());
		return;
	}
	const auto bytes = std::make_shared<const std::vector<uint8_t>>(c->package);
	placard::Machine machine(settings, *display, placard::ProgramImage{"", bytes});
	std::vector<uint8_t> expected(c->frameBytes());
	tightLoop(*c, c->package.data(), expected.data());
	bool same = true;
	const int status = machine.run([&](placard::GraphicsKit &kit, placard::TextConsole &console) {
		auto p = std::make_unique<placard::Presentation>(kit, console, 0);
		for (auto _ : state) {
			state.PauseTiming();
			p->stream.open(p->packageOffset);
			p->stream.readDirectByte(p->modeCode);
			kit.setMode(p->modeCode);
			readPictureHeader(*p);
			state.ResumeTiming();

			placard::drawPicture(*p);

			state.PauseTiming();
			p->stream.close();
			same = same && machine.screen().pixels == expected;
			state.ResumeTiming();
		}
	});
	if (status != 0)
		state.SkipWithError(
		    ("the presentation ended with status " + std::to_string(status)).c_str());
	else if (!same)
		state.SkipWithError("drawPicture and the tight loop drew different frames");
	setCounters(state, *c);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c->pairs);
}

void tightLoopBench(benchmark::State &state, const PictureCase *c)
{
	std::vector<uint8_t> frame(c->frameBytes());
	for (auto _ : state) {
		tightLoop(*c, c->package.data(), frame.data());
		benchmark::DoNotOptimize(frame.data());
		benchmark::ClobberMemory();
	}
	setCounters(state, *c);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c->pairs);
}

// drawPicture and the tight loop in turns, each timed on its own, so that
// every spell of load on the machine falls on both alike. Each side turns
// over SPREAD copies of its memory (the decoder: machines with their own
// canvas and Package bytes; the tight loop: frames and copies of the
// pairs), so that neither gains or loses by where the pages of one buffer
// happen to lie. The counter "ratio" is the decoder's time over the tight
// loop's.
void pairedBench(benchmark::State &state, const PictureCase *c)
{
	constexpr std::size_t SPREAD = 16;
	using Clock = std::chrono::steady_clock;
	struct Decoder {
		std::unique_ptr<placard::Display> display;
		std::unique_ptr<placard::Machine> machine;
		placard::GraphicsKit *kit = nullptr;
		std::unique_ptr<placard::Presentation> presentation;
	};
	std::vector<Decoder> decoders(SPREAD);
	std::vector<std::vector<uint8_t>> packages(SPREAD, c->package);
	std::vector<std::vector<uint8_t>> frames(SPREAD, std::vector<uint8_t>(c->frameBytes()));
	Clock::duration drawTime{};
	Clock::duration tightTime{};
	bool same = true;
	int status = 0;
	std::string error;

	const auto measure = [&] {
		std::size_t turn = 0;
		for (auto _ : state) {
			Decoder &d = decoders[turn % SPREAD];
			placard::Presentation &p = *d.presentation;
			uint8_t *frame = frames[turn % SPREAD].data();
			p.stream.open(p.packageOffset);
			p.stream.readDirectByte(p.modeCode);
			d.kit->setMode(p.modeCode);
			readPictureHeader(p);
			// The frame cleared as setMode clears the canvas, so that both
			// start from memory just written.
			std::memset(frame, 0, c->frameBytes());
			const auto draw = [&] {
				const Clock::time_point start = Clock::now();
				placard::drawPicture(p);
				drawTime += Clock::now() - start;
			};
			const auto tight = [&] {
				const Clock::time_point start = Clock::now();
				tightLoop(*c, packages[turn % SPREAD].data(), frame);
				benchmark::DoNotOptimize(frame);
				benchmark::ClobberMemory();
				tightTime += Clock::now() - start;
			};
			if (turn % 2 == 0) {
				draw();
				tight();
			} else {
				tight();
				draw();
			}
			p.stream.close();
			same = same && d.machine->screen().pixels == frames[turn % SPREAD];
			++turn;
		}
	};
	// The machines run one inside the other, so that all their kits are
	// there at once.
	std::function<void(std::size_t)> start = [&](std::size_t i) {
		if (i == SPREAD) {
			measure();
			return;
		}
		placard::Settings settings;
		settings.display = placard::DisplayKind::Headless;
		Decoder &d = decoders[i];
		d.display = placard::makeHeadlessDisplay(settings, error);
		if (!d.display)
			return;
		const auto bytes = std::make_shared<const std::vector<uint8_t>>(c->package);
		d.machine = std::make_unique<placard::Machine>(settings, *d.display,
		                                               placard::ProgramImage{"", bytes});
		const int ended =
		    d.machine->run([&](placard::GraphicsKit &kit, placard::TextConsole &console) {
			    d.kit = &kit;
			    d.presentation = std::make_unique<placard::Presentation>(kit, console, 0);
			    start(i + 1);
			    d.presentation.reset();
		    });
		status = status != 0 ? status : ended;
	};
	start(0);
	if (!error.empty())
		state.SkipWithError(error.c_str());
	else if (status != 0)
		state.SkipWithError(
		    ("the presentation ended with status " + std::to_string(status)).c_str());
	else if (!same)
		state.SkipWithError("drawPicture and the tight loop drew different frames");
	else if (tightTime.count() > 0)
		state.counters["ratio"] =
		    static_cast<double>(drawTime.count()) / static_cast<double>(tightTime.count());
}

template <bool WIDE>
void frameCopyBench(benchmark::State &state, const PictureCase *c)
{
	const std::size_t n = c->frameBytes();
	std::vector<uint8_t> from(n);
	std::vector<uint8_t> to(n);
	for (std::size_t i = 0; i < n; ++i)
		from[i] = static_cast<uint8_t>(i * 7 + i / 640);
	for (auto _ : state) {
		if (WIDE)
			wideCopy(to.data(), from.data(), n);
		else
			std::memcpy(to.data(), from.data(), n);
		benchmark::DoNotOptimize(to.data());
		benchmark::ClobberMemory();
	}
	setCounters(state, *c);
}

// Keeps, beside the times, the median of each paired benchmark's ratio.
class PairedReporter : public placard::bench::RatioReporter {
public:
	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &run : runs) {
			const auto it = run.counters.find("ratio");
			if (run.error_occurred || it == run.counters.end())
				continue;
			const std::string &name = run.run_name.function_name;
			if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
				ratios_[name] = it->second.value;
			else if (run.run_type == Run::RT_Iteration && !ratios_.count(name))
				ratios_[name] = it->second.value;
		}
		RatioReporter::ReportRuns(runs);
	}
	double ratio(const std::string &name) const
	{
		const auto it = ratios_.find(name);
		return it == ratios_.end() ? 0.0 : it->second;
	}

private:
	std::map<std::string, double> ratios_;
};

} // namespace

int main(int argc, char **argv)
{
	// Five repetitions unless asked otherwise: the ratio of the medians
	// stays steady on a busy machine.
	std::vector<char *> args(argv, argv + argc);
	bool repetitionsGiven = false;
	for (int i = 1; i < argc; ++i)
		repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
	char repetitions[] = "--benchmark_repetitions=5";
	char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
	// The repetitions of all the benchmarks in a shuffled order, so that a
	// spell of load on the machine falls on the decoder and its baselines
	// alike.
	char interleaved[] = "--benchmark_enable_random_interleaving=true";
	if (!repetitionsGiven) {
		args.push_back(repetitions);
		args.push_back(aggregatesOnly);
		args.push_back(interleaved);
	}
	int count = static_cast<int>(args.size());
	args.push_back(nullptr);
	benchmark::Initialize(&count, args.data());
	if (benchmark::ReportUnrecognizedArguments(count, args.data()))
		return 1;
	try {
		makeCases();
	} catch (const std::exception &e) {
		std::fprintf(stderr, "%s\n", e.what());
		return 1;
	}
	for (const PictureCase &c : cases()) {
		const PictureCase *p = &c;
		benchmark::RegisterBenchmark(("drawPicture/" + c.name).c_str(), drawPictureBench, p)
		    ->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("tightLoop/" + c.name).c_str(), tightLoopBench, p)
		    ->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("paired/" + c.name).c_str(), pairedBench, p)
		    ->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("copyWideStores/" + c.name).c_str(), frameCopyBench<true>, p)
		    ->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("copyGlibcMemcpy/" + c.name).c_str(), frameCopyBench<false>,
		                             p)
		    ->Unit(benchmark::kMicrosecond);
	}
	PairedReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();

	const auto time = [&](const std::string &name) { return reporter.seconds(name); };
	const auto ratio = [](double a, double b) { return b > 0 && a > 0 ? a / b : 0.0; };
	std::printf("\ntightLoop: the rows decoded straight from memory into a byte array (the "
	            "format's limit)\ncopyWideStores: one frame copied by a plain loop of 32-byte "
	            "stores\ncopyGlibcMemcpy: the same copy through glibc's memcpy\n\n");
	for (const PictureCase &c : cases()) {
		const double draw = time("drawPicture/" + c.name);
		const double tight = time("tightLoop/" + c.name);
		const double wide = time("copyWideStores/" + c.name);
		const double libc = time("copyGlibcMemcpy/" + c.name);
		std::printf("%s: %d x %d, %lld pairs, %lld of them runs of 1\n", c.name.c_str(), c.width,
		            c.height, c.pairs, c.singles);
		std::printf("  drawPicture / tight loop ratio, %s: %.2f\n", c.name.c_str(),
		            reporter.ratio("paired/" + c.name));
		std::printf("  (medians of the two benchmarks apart: %.2f)\n", ratio(draw, tight));
		std::printf("  drawPicture / frame copy (wide stores) ratio, %s: %.1f\n", c.name.c_str(),
		            ratio(draw, wide));
		std::printf("  drawPicture / frame copy (glibc memcpy) ratio, %s: %.1f\n", c.name.c_str(),
		            ratio(draw, libc));
	}
	std::fflush(stdout);
	return 0;
}
