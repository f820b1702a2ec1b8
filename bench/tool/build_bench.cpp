// Building a mode 25 announcement with --fit from a photograph-like
// picture, beside ImageMagick's `convert IN -resize 640x480 -colors 256
// png8:OUT` of the same picture in the same run: a 1920 x 1080 PNG and a
// 4000 x 3000 JPEG, as cameras make them. Prints the time ratio of each and
// the PSNR of each result against the original reduced by area averaging.
// A case that fails (a program fails, a result of another size) is named
// and fails the benchmark: exit status 1.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "bench/synthetic_photo.h"
#include "display/screen_image.h"
#include "tool/common/files.h"
#include "tool/package/package_reader.h"

namespace fs = std::filesystem;

namespace {

// Writes each source photograph to disk, has two programs reduce it, and compares their time and
// the quality of their results. main() fills one Run per source with the reference picture and
// both command lines, then registers two benchmarks that point to it. Each benchmark times its
// program through timeRuns(), reads the result back and leaves its figures in the Run. After all
// have run, main() prints the pairs in which both are valid and turns the collected failures into
// the exit status.
constexpr int SCREEN_WIDTH = 640; // mode 25
constexpr int SCREEN_HEIGHT = 480;

struct Source {
	const char *name;
	int width;
	int height;
	// Chooses both the writer and the extension of the photograph.
	bool jpeg;
	// What both make of it: 640 x 480 at most, proportions kept. convert
	// writes just that; --fit centres it in a picture of the whole screen.
	int outWidth;
	int outHeight;
};
// The smaller of the two scales decides. 1920 x 1080 allows 640 / 1920 = 1/3 and 480 / 1080 =
// 0.44, so it becomes 640 x 360; 4000 x 3000 allows 0.16 both ways and fills the screen.
constexpr Source SOURCES[] = {
    {"1920x1080_png", 1920, 1080, false, 640, 360},
    {"4000x3000_jpeg", 4000, 3000, true, 640, 480},
};

fs::path workDir()
{
	// Created on the first call; the process id keeps the files of two runs apart.
	static const fs::path dir = [] {
		fs::path d =
		    fs::temp_directory_path() / ("placard-build-bench-" + std::to_string(getpid()));
		fs::create_directories(d);
		return d;
	}();
	return dir;
}

// Each output pixel the mean of the source area it covers, parts of pixels
// counted by the part they cover.
std::vector<uint8_t> areaAverage(const std::vector<uint8_t> &rgb, int w, int h, int outW, int outH)
{
	auto weights = [](int from, int to) {
		// For each output index, the (source index, weight) pairs.
		std::vector<std::vector<std::pair<int, double>>> out(static_cast<std::size_t>(to));
		// Source pixels per output pixel: 3 for 1920 to 640, 6.25 for 4000 to 640.
		const double step = static_cast<double>(from) / to;
		for (int i = 0; i < to; ++i) {
			const double start = i * step, end = (i + 1) * step;
			// The second bound keeps k inside the source when rounding puts the last `end` a
			// little past it.
			for (int k = static_cast<int>(start); k < end && k < from; ++k) {
				// The part of pixel k between start and end. With a step of 6.25, output 0 takes
				// pixels 0 to 5 whole, at 0.16 each, and a quarter of pixel 6, at 0.04. Output 1
				// takes the other three quarters of pixel 6, at 0.12. The weights of one output
				// pixel add up to 1, so brightness is kept.
				const double cover = std::min<double>(end, k + 1) - std::max<double>(start, k);
				if (cover > 0)
					out[static_cast<std::size_t>(i)].push_back({k, cover / step});
			}
		}
		return out;
	};
	// Width and height are reduced one after the other, which gives the same mean as weighting the
	// whole rectangle at once and takes far fewer steps.
	const auto across = weights(w, outW), down = weights(h, outH);
	// The half-way picture, outW wide but still h high. It stays in doubles so that values are
	// rounded only once, at the end.
	std::vector<double> rows(static_cast<std::size_t>(outW) * h * 3, 0.0);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < outW; ++x)
			for (const auto &[k, weight] : across[static_cast<std::size_t>(x)])
				for (int c = 0; c < 3; ++c)
					rows[(static_cast<std::size_t>(y) * outW + x) * 3 + c] +=
					    weight * rgb[(static_cast<std::size_t>(y) * w + k) * 3 + c];
	std::vector<uint8_t> out(static_cast<std::size_t>(outW) * outH * 3);
	for (int y = 0; y < outH; ++y)
		for (int x = 0; x < outW; ++x)
			for (int c = 0; c < 3; ++c) {
				double sum = 0;
				for (const auto &[k, weight] : down[static_cast<std::size_t>(y)])
					sum += weight * rows[(static_cast<std::size_t>(k) * outW + x) * 3 + c];
				out[(static_cast<std::size_t>(y) * outW + x) * 3 + c] =
				    static_cast<uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
			}
	return out;
}

// Both pictures must have the same size, as the loop goes by the length of `a`. A difference of 5
// in every byte gives a mean square of 25 and 34.15 dB.
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
	double squared = 0;
	for (std::size_t i = 0; i < a.size(); ++i) {
		const double d = static_cast<double>(a[i]) - b[i];
		squared += d * d;
	}
	const double mse = squared / static_cast<double>(a.size());
	// Equal pictures would divide by zero; 99 stands for them.
	return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int runProgram(const std::vector<std::string> &args)
{
	const pid_t pid = fork();
	if (pid == 0) {
		// Only standard output is silenced, so a program's error messages still reach the
		// terminal.
		std::FILE *quiet = std::fopen("/dev/null", "w");
		if (quiet)
			dup2(fileno(quiet), 1);
		std::vector<char *> argv;
		std::vector<std::string> copy = args;
		for (std::string &a : copy)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		// Reached only if the program could not be started. _exit leaves without flushing the
		// output buffers copied from the parent, which would otherwise print their text twice.
		_exit(127);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Subject {
	std::vector<std::string> command;
	double seconds = 0; // fastest run
	double psnr = 0;
	bool valid = false; // timed, and its result checked
};

// Lives from its set-up in main() to the final report; the benchmarks fill in the two subjects.
struct Run {
	const Source *source = nullptr;
	std::vector<uint8_t> reference;
	Subject placard;
	Subject imageMagick;
};
std::vector<Run> runs;
std::vector<std::string> failures;

// Marks the case failed, for its benchmark's report and the exit status.
void fail(benchmark::State &state, const Run &run, const std::string &what)
{
	state.SkipWithError(what.c_str());
	failures.push_back(std::string(run.source->name) + ": " + what);
}

// True only if every run returned 0. On false the failure is already recorded, and the caller has
// to leave without setting `valid`.
bool timeRuns(benchmark::State &state, const Run &run, Subject &subject)
{
	// Larger than any real run, so the first one replaces it.
	subject.seconds = 1e9;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if (runProgram(subject.command) != 0) {
			fail(state, run, "failed: " + subject.command[0]);
			return false;
		}
		const double s =
		    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		// The benchmarks are registered with UseManualTime, so this is the time the library
		// reports for the round.
		state.SetIterationTime(s);
		subject.seconds = std::min(subject.seconds, s);
	}
	return true;
}

// The suffixes must differ within a case: 1920x1080_png.png is the photograph, and
// 1920x1080_png-convert.png must not overwrite it.
fs::path file(const Run &run, const char *what)
{
	return workDir() / (std::string(run.source->name) + what);
}

void placardBuild(benchmark::State &state, Run *run)
{
	if (!timeRuns(state, *run, run->placard))
		return;
	// The picture as the player shows it: the whole screen, the scaled
	// picture in its middle.
	const int w = run->source->outWidth, h = run->source->outHeight;
	// The borders around the scaled picture: 640 x 360 has left 0 and top 60, 640 x 480 has none.
	const int left = (SCREEN_WIDTH - w) / 2, top = (SCREEN_HEIGHT - h) / 2;
	const std::vector<uint8_t> package =
	    placard::readFileBytes(file(*run, ".pkg").string(), placard::IMAGE_READ_LIMIT);
	const placard::PackageInfo info = placard::readPackage(package.data(), package.size());
	// Checked before the loop below, which reads screenPixels by position and relies on a whole
	// screen of them.
	if (info.pictureWidth != SCREEN_WIDTH || info.pictureHeight != SCREEN_HEIGHT ||
	    info.screenPixels.size() < static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT) {
		fail(state, *run,
		     "picture of " + std::to_string(info.pictureWidth) + " x " +
		         std::to_string(info.pictureHeight) + ", not the whole screen");
		return;
	}
	std::vector<uint8_t> shown(static_cast<std::size_t>(w) * h * 3);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			// Skips the border: the first pixel of the 640 x 360 picture is at 60 * 640 = 38400.
			// Only the picture itself is compared, as the reference has no border.
			const std::size_t at = static_cast<std::size_t>(top + y) * SCREEN_WIDTH + left + x;
			const placard::Rgb6 &c = info.shownPalette[info.screenPixels[at]];
			uint8_t *p = &shown[(static_cast<std::size_t>(y) * w + x) * 3];
			p[0] = placard::widenLevel(c.r), p[1] = placard::widenLevel(c.g),
			p[2] = placard::widenLevel(c.b);
		}
	run->placard.psnr = psnr(shown, run->reference);
	// Set last, so a subject whose result failed a check stays out of the final report.
	run->placard.valid = true;
	state.counters["PSNR_dB"] = run->placard.psnr;
}

void imageMagickConvert(benchmark::State &state, Run *run)
{
	if (!timeRuns(state, *run, run->imageMagick))
		return;
	int w = 0, h = 0, n = 0;
	// Asks for three channels whatever the file holds, so the 256-colour PNG comes back as RGB
	// like the reference.
	stbi_uc *data = stbi_load(file(*run, "-convert.png").c_str(), &w, &h, &n, 3);
	if (!data || w != run->source->outWidth || h != run->source->outHeight) {
		// Freed here because fail() does not end the function; freeing a null pointer does
		// nothing.
		stbi_image_free(data);
		fail(state, *run,
		     "convert wrote " + std::to_string(w) + " x " + std::to_string(h) + ", not " +
		         std::to_string(run->source->outWidth) + " x " +
		         std::to_string(run->source->outHeight));
		return;
	}
	const std::vector<uint8_t> shown(data, data + static_cast<std::size_t>(w) * h * 3);
	stbi_image_free(data);
	run->imageMagick.psnr = psnr(shown, run->reference);
	run->imageMagick.valid = true;
	state.counters["PSNR_dB"] = run->imageMagick.psnr;
}

} // namespace

int main(int argc, char **argv)
{
	// The benchmarks keep pointers to the elements, so the vector must not move them as it grows.
	runs.reserve(std::size(SOURCES));
	for (const Source &source : SOURCES) {
		Run &run = runs.emplace_back();
		run.source = &source;
		const std::vector<uint8_t> rgb =
		    placard::bench::syntheticPhoto(source.width, source.height, 4.0);
		const std::string photo = file(run, source.jpeg ? ".jpg" : ".png").string();
		stbi_write_png_compression_level = 6;
		const int written = source.jpeg ? stbi_write_jpg(photo.c_str(), source.width, source.height,
		                                                 3, rgb.data(), 90)
		                                : stbi_write_png(photo.c_str(), source.width, source.height,
		                                                 3, rgb.data(), source.width * 3);
		if (!written) {
			std::fprintf(stderr, "cannot write %s\n", photo.c_str());
			return 1;
		}
		// Reduced from the pixels in memory, not from the file, so the JPEG's own losses count
		// against both programs alike.
		run.reference =
		    areaAverage(rgb, source.width, source.height, source.outWidth, source.outHeight);
		run.placard.command = {
		    PLACARD_TOOL_PATH, "build",          photo,     "--mode", "25",
		    "--fit",           "--package-only", "--force", "-o",     file(run, ".pkg").string()};
		run.imageMagick.command = {"convert",
		                           photo,
		                           "-resize",
		                           "640x480",
		                           "-colors",
		                           "256",
		                           "png8:" + file(run, "-convert.png").string()};
		benchmark::RegisterBenchmark(("BM_PlacardBuild/" + std::string(source.name)).c_str(),
		                             placardBuild, &run)
		    ->UseManualTime()
		    ->Iterations(5)
		    ->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("BM_ImageMagickConvert/" + std::string(source.name)).c_str(),
		                             imageMagickConvert, &run)
		    ->UseManualTime()
		    ->Iterations(5)
		    ->Unit(benchmark::kMillisecond);
	}

	// Comes after the loop, as the library runs only what has been registered by then.
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::fflush(stdout);
	for (const Run &run : runs)
		if (run.placard.valid && run.imageMagick.valid)
			std::printf("%s: placard build / convert time: %.2f (%.0f ms / %.0f ms, fastest "
			            "runs); PSNR against the area average: placard build %.2f dB, convert "
			            "%.2f dB\n",
			            run.source->name, run.placard.seconds / run.imageMagick.seconds,
			            run.placard.seconds * 1000, run.imageMagick.seconds * 1000,
			            run.placard.psnr, run.imageMagick.psnr);
	std::error_code ec;
	// With an error code, so a folder that cannot be removed does not throw and hide the failures
	// reported next.
	fs::remove_all(workDir(), ec);
	for (const std::string &failure : failures)
		std::fprintf(stderr, "failed case: %s\n", failure.c_str());
	return failures.empty() ? 0 : 1;
}
