// The picture decoder's speed: drawPicture of a 640 x 480 picture shaped like
// a typical announcement's, against a plain memcpy of one frame of that size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "package/presentation.h"
#include "picture/picture_decoder.h"
#include "platform/display_factory.h"
#include "platform/machine.h"
#include "platform/settings.h"

namespace {

constexpr int MODE = 25; // 640 x 480, 256 colours
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int PAIRS = 54643;
constexpr int SINGLE_RUNS = 46632; // runs of length 1
constexpr int LONGEST_RUN = 255;
constexpr std::size_t FRAME_BYTES = static_cast<std::size_t>(WIDTH) * HEIGHT;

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

// The lengths of a row's longer runs: `count` runs of 2 to 255 that add up
// to `total`, uneven like the runs of a real picture.
std::vector<int> longRuns(Random &random, int count, int total, bool withLongest)
{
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

// A Package like a typical announcement's picture: mode 25, a 768-byte grey
// palette, 54,643 (colour, run) pairs over 480 rows of exactly 640 pixels,
// 46,632 runs of 1, none of 0, the longest 255; then SectionCode 0.
std::vector<uint8_t> makePackage()
{
	std::vector<uint8_t> package = {MODE,        WIDTH >> 8,    WIDTH & 0xFF,
	                                HEIGHT >> 8, HEIGHT & 0xFF, 255};
	for (int i = 0; i < 256; ++i)
		package.insert(package.end(), 3, static_cast<uint8_t>(i / 4));

	Random random(0x2B1D5EEDu);
	int pairs = 0;
	int singles = 0;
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
			package.push_back(static_cast<uint8_t>(colour));
			package.push_back(static_cast<uint8_t>(run));
			x += run;
			singles += run == 1 ? 1 : 0;
		}
		pairs += rowPairs;
		if (x != WIDTH)
			throw std::logic_error("picture_bench: row " + std::to_string(y) + " adds up to " +
			                       std::to_string(x));
	}
	if (pairs != PAIRS || singles != SINGLE_RUNS)
		throw std::logic_error("picture_bench: the generated rows have the wrong shape");
	package.push_back(0); // SectionCode: nothing more follows
	return package;
}

const std::shared_ptr<const std::vector<uint8_t>> &package()
{
	static const auto bytes = std::make_shared<const std::vector<uint8_t>>(makePackage());
	return bytes;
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

void BM_drawPicture(benchmark::State &state)
{
	placard::Settings settings;
	settings.display = placard::DisplayKind::Headless;
	std::string error;
	auto display = placard::makeHeadlessDisplay(settings, error);
	if (!display) {
		state.SkipWithError(error.c_str());
		return;
	}
	placard::Machine machine(settings, *display, placard::ProgramImage{"", package()});
	const int status =
	    machine.run([&state](placard::GraphicsKit &kit, placard::TextConsole &console) {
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
			    state.ResumeTiming();
		    }
	    });
	if (status != 0)
		state.SkipWithError(
		    ("the presentation ended with status " + std::to_string(status)).c_str());
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
	                        static_cast<int64_t>(FRAME_BYTES));
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * PAIRS);
}
BENCHMARK(BM_drawPicture)->Unit(benchmark::kMicrosecond);

void BM_memcpyFrame(benchmark::State &state)
{
	std::vector<uint8_t> from(FRAME_BYTES);
	std::vector<uint8_t> to(FRAME_BYTES);
	for (std::size_t i = 0; i < FRAME_BYTES; ++i)
		from[i] = static_cast<uint8_t>(i * 7 + i / WIDTH);
	for (auto _ : state) {
		std::memcpy(to.data(), from.data(), FRAME_BYTES);
		benchmark::DoNotOptimize(to.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
	                        static_cast<int64_t>(FRAME_BYTES));
}
BENCHMARK(BM_memcpyFrame)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every benchmark for the ratio at the end:
// the median over the repetitions when there are several.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &run : runs) {
			if (run.iterations <= 0)
				continue;
			const double perIteration =
			    run.real_accumulated_time / static_cast<double>(run.iterations);
			const std::string &name = run.run_name.function_name;
			if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
				seconds[name] = perIteration;
			else if (run.run_type == Run::RT_Iteration && !seconds.count(name))
				seconds[name] = perIteration;
		}
		ConsoleReporter::ReportRuns(runs);
	}

	std::map<std::string, double> seconds;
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
	if (!repetitionsGiven) {
		args.push_back(repetitions);
		args.push_back(aggregatesOnly);
	}
	int count = static_cast<int>(args.size());
	args.push_back(nullptr);
	benchmark::Initialize(&count, args.data());
	if (benchmark::ReportUnrecognizedArguments(count, args.data()))
		return 1;
	try {
		package();
	} catch (const std::exception &e) {
		std::fprintf(stderr, "%s\n", e.what());
		return 1;
	}
	// Colours only for a person at a terminal, not in logs.
	RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
	                                             : benchmark::ConsoleReporter::OO_Tabular);
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();

	const auto draw = reporter.seconds.find("BM_drawPicture");
	const auto copy = reporter.seconds.find("BM_memcpyFrame");
	if (draw != reporter.seconds.end() && copy != reporter.seconds.end() && copy->second > 0) {
		std::printf("drawPicture / memcpy ratio: %.1f\n", draw->second / copy->second);
		std::fflush(stdout);
	}
	return 0;
}
