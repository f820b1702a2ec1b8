// The headless display's snapshot of a 640 x 480 photograph in 256 colours
// (the .png and the .screen file, written to a temporary folder), against
// the whole presentation of that photograph without snapshots, in the same
// run. Goal: a snapshot takes 15 ms at most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "display/display_factory.h"
#include "display/headless/private/png_writer.h"
#include "display/headless/private/snapshot_writer.h"
#include "driver/driver.h"
#include "package/presentation.h"
#include "pc/machine.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr double GOAL_MS = 15.0;

// A photograph as an authoring tool leaves it: smooth light and shade with
// fine grain, dithered onto 256 palette entries whose order has nothing to
// do with the picture (as a colour quantiser makes them).
struct Photo {
	std::vector<uint8_t> pixels;
	std::array<placard::Rgb6, 256> palette{};
};

const Photo &photo()
{
	static const Photo made = [] {
		Photo p;
		std::mt19937 random(20261222);
		std::vector<int> order(256);
		std::iota(order.begin(), order.end(), 0);
		std::shuffle(order.begin(), order.end(), random);
		for (int i = 0; i < 256; ++i) {
			const int level = order[static_cast<size_t>(i)];
			p.palette[static_cast<size_t>(i)] =
			    placard::Rgb6{static_cast<uint8_t>(level / 4), static_cast<uint8_t>(level / 5),
			                  static_cast<uint8_t>(63 - level / 4)};
		}
		std::vector<int> indexOf(256);
		for (int i = 0; i < 256; ++i)
			indexOf[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
		std::uniform_int_distribution<int> grain(-7, 7);
		p.pixels.resize(static_cast<size_t>(WIDTH) * HEIGHT);
		for (int y = 0; y < HEIGHT; ++y) {
			for (int x = 0; x < WIDTH; ++x) {
				const double light = 128 + 60 * std::sin(x / 47.0) * std::cos(y / 31.0) +
				                     40 * std::sin((x + 2 * y) / 113.0);
				const int level = std::clamp(static_cast<int>(light) + grain(random), 0, 255);
				p.pixels[static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)] =
				    static_cast<uint8_t>(indexOf[static_cast<size_t>(level)]);
			}
			// Rows end on a run of two, as the Package format needs.
			auto *row = &p.pixels[static_cast<size_t>(y) * WIDTH];
			row[WIDTH - 1] = row[WIDTH - 2];
		}
		return p;
	}();
	return made;
}

// The photograph as a Package: mode 25, its palette, run-length rows.
std::shared_ptr<const std::vector<uint8_t>> photoPackage()
{
	const Photo &p = photo();
	std::vector<uint8_t> package = {25, WIDTH >> 8, WIDTH & 0xFF, HEIGHT >> 8, HEIGHT & 0xFF, 255};
	for (const placard::Rgb6 &c : p.palette)
		package.insert(package.end(), {c.r, c.g, c.b});
	for (int y = 0; y < HEIGHT; ++y) {
		const uint8_t *row = &p.pixels[static_cast<size_t>(y) * WIDTH];
		for (int x = 0; x < WIDTH;) {
			int run = 1;
			while (x + run < WIDTH && run < 255 && row[x + run] == row[x])
				++run;
			package.push_back(row[x]);
			package.push_back(static_cast<uint8_t>(run));
			x += run;
		}
	}
	package.push_back(0);
	return std::make_shared<const std::vector<uint8_t>>(std::move(package));
}

placard::Screen photoScreen()
{
	placard::Screen s;
	s.kind = placard::ScreenKind::Graphics;
	s.mode = 25;
	s.width = WIDTH;
	s.height = HEIGHT;
	s.colorCount = 256;
	s.pixels = photo().pixels;
	s.palette = photo().palette;
	return s;
}

void BM_presentationWithoutSnapshots(benchmark::State &state)
{
	const auto package = photoPackage();
	placard::Settings settings;
	settings.display = placard::DisplayKind::Headless;
	for (auto _ : state) {
		std::string error;
		auto display = placard::makeHeadlessDisplay(settings, "key a\n", error);
		if (!display) {
			state.SkipWithError(error.c_str());
			break;
		}
		placard::Machine machine(settings, *display, placard::ProgramImage{"", package});
		const int status =
		    machine.run([](placard::GraphicsKit &kit, placard::TextConsole &console) {
			    placard::Presentation presentation(kit, console, 0);
			    placard::runPresentation(presentation);
		    });
		if (status != 0) {
			state.SkipWithError(
			    ("the presentation ended with status " + std::to_string(status)).c_str());
			break;
		}
	}
}
BENCHMARK(BM_presentationWithoutSnapshots)->Unit(benchmark::kMillisecond);

void BM_photoSnapshot(benchmark::State &state)
{
	const placard::Screen screen = photoScreen();
	std::error_code error;
	const auto folder = std::filesystem::temp_directory_path(error) /
	                    ("placard-snapshot-bench-" + std::to_string(::getpid()));
	for (auto _ : state) {
		// A fresh writer each time, so that the folder holds one snapshot.
		state.PauseTiming();
		placard::SnapshotWriter writer(folder);
		const auto prepared = writer.prepare();
		state.ResumeTiming();
		const auto saved = prepared ? prepared : writer.save(screen);
		if (saved) {
			state.SkipWithError(saved->c_str());
			break;
		}
	}
	std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_photoSnapshot)->Unit(benchmark::kMillisecond);

// The PNG alone, in memory.
void BM_photoPng(benchmark::State &state)
{
	const placard::Screen screen = photoScreen();
	size_t bytes = 0;
	for (auto _ : state) {
		const std::string png = placard::encodeScreenPng(screen);
		bytes = png.size();
		benchmark::DoNotOptimize(png.data());
	}
	state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_photoPng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	placard::bench::RatioReporter reporter;
	if (!placard::bench::runBenchmarks(argc, argv, reporter))
		return 1;
	const double snapshot = reporter.seconds("BM_photoSnapshot");
	const double presentation = reporter.seconds("BM_presentationWithoutSnapshots");
	if (snapshot > 0 && presentation > 0) {
		std::printf("640 x 480 photo snapshot: %.2f ms (goal %.0f ms at most); the presentation "
		            "without snapshots: %.2f ms; snapshot / presentation ratio: %.2f\n",
		            snapshot * 1e3, GOAL_MS, presentation * 1e3, snapshot / presentation);
		std::fflush(stdout);
	}
	return 0;
}
