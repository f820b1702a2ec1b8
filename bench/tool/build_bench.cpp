// Building a mode 25 announcement with --fit from a 1920 x 1080 photograph-
// like picture, beside ImageMagick's `convert -resize 640x480 -colors 256`
// of the same picture in the same run. Prints the time ratio and the PSNR
// of each result against the original reduced 3:1 by area averaging.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/screen_image.h"
#include "tool/files.h"
#include "tool/package_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr int SOURCE_WIDTH = 1920;
constexpr int SOURCE_HEIGHT = 1080;
constexpr int FACTOR = 3; // 1920 x 1080 to 640 x 360
constexpr int WIDTH = SOURCE_WIDTH / FACTOR;
constexpr int HEIGHT = SOURCE_HEIGHT / FACTOR;

fs::path workDir()
{
	static const fs::path dir = [] {
		fs::path d =
		    fs::temp_directory_path() / ("placard-build-bench-" + std::to_string(getpid()));
		fs::create_directories(d);
		return d;
	}();
	return dir;
}

double noise(double x, double y, uint32_t seed)
{
	auto lattice = [seed](int xi, int yi) {
		uint32_t h = static_cast<uint32_t>(xi) * 374761393u +
		             static_cast<uint32_t>(yi) * 668265263u + seed * 2246822519u;
		h = (h ^ (h >> 13)) * 1274126177u;
		return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
	};
	const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
	auto s = [](double t) { return t * t * (3 - 2 * t); };
	const double fx = s(x - xi), fy = s(y - yi);
	const double top = lattice(xi, yi) + (lattice(xi + 1, yi) - lattice(xi, yi)) * fx;
	const double bottom =
	    lattice(xi, yi + 1) + (lattice(xi + 1, yi + 1) - lattice(xi, yi + 1)) * fx;
	return top + (bottom - top) * fy;
}

double fbm(double x, double y, uint32_t seed)
{
	double sum = 0, amplitude = 0.5;
	for (int i = 0; i < 6; ++i, x *= 2, y *= 2, amplitude /= 2)
		sum += amplitude * noise(x, y, seed + static_cast<uint32_t>(i));
	return sum;
}

// Sky gradient, hills of textured green and brown, a lake, sensor noise.
std::vector<uint8_t> photograph()
{
	std::vector<uint8_t> rgb(static_cast<std::size_t>(SOURCE_WIDTH) * SOURCE_HEIGHT * 3);
	std::mt19937 random(1);
	std::normal_distribution<double> grain(0.0, 4.0);
	for (int y = 0; y < SOURCE_HEIGHT; ++y)
		for (int x = 0; x < SOURCE_WIDTH; ++x) {
			const double u = static_cast<double>(x) / SOURCE_WIDTH,
			             v = static_cast<double>(y) / SOURCE_HEIGHT;
			const double hill = 0.45 + 0.15 * fbm(u * 3, 0.5, 7);
			double r, g, b;
			if (v < hill) {
				const double cloud = std::clamp((fbm(u * 6, v * 14, 3) - 0.45) * 3, 0.0, 1.0);
				r = 90 + 120 * v + 130 * cloud;
				g = 140 + 80 * v + 100 * cloud;
				b = 230 - 40 * v + 20 * cloud;
			} else if (v < 0.78) {
				const double t = fbm(u * 40, v * 40, 11);
				r = 60 + 120 * t * (1 - v);
				g = 90 + 110 * t;
				b = 30 + 40 * t;
			} else {
				const double ripple = fbm(u * 8, v * 90, 5);
				r = 30 + 60 * ripple;
				g = 70 + 70 * ripple;
				b = 110 + 90 * ripple;
			}
			uint8_t *p = &rgb[(static_cast<std::size_t>(y) * SOURCE_WIDTH + x) * 3];
			for (int c = 0; c < 3; ++c)
				p[c] = static_cast<uint8_t>(std::clamp((c == 0   ? r
				                                        : c == 1 ? g
				                                                 : b) +
				                                           grain(random),
				                                       0.0, 255.0));
		}
	return rgb;
}

std::vector<uint8_t> areaAverage(const std::vector<uint8_t> &rgb)
{
	std::vector<uint8_t> out(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
	for (int y = 0; y < HEIGHT; ++y)
		for (int x = 0; x < WIDTH; ++x)
			for (int c = 0; c < 3; ++c) {
				int sum = 0;
				for (int dy = 0; dy < FACTOR; ++dy)
					for (int dx = 0; dx < FACTOR; ++dx)
						sum += rgb[(static_cast<std::size_t>(y * FACTOR + dy) * SOURCE_WIDTH +
						            x * FACTOR + dx) *
						               3 +
						           c];
				out[(static_cast<std::size_t>(y) * WIDTH + x) * 3 + c] =
				    static_cast<uint8_t>((sum + 4) / 9);
			}
	return out;
}

double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
	double squared = 0;
	for (std::size_t i = 0; i < a.size(); ++i) {
		const double d = static_cast<double>(a[i]) - b[i];
		squared += d * d;
	}
	const double mse = squared / static_cast<double>(a.size());
	return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int runProgram(const std::vector<std::string> &args)
{
	const pid_t pid = fork();
	if (pid == 0) {
		std::FILE *quiet = std::fopen("/dev/null", "w");
		if (quiet)
			dup2(fileno(quiet), 1);
		std::vector<char *> argv;
		std::vector<std::string> copy = args;
		for (std::string &a : copy)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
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
};

Subject placardBuild;
Subject imageMagick;
std::vector<uint8_t> reference;

void timeRuns(benchmark::State &state, Subject &subject)
{
	subject.seconds = 1e9;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if (runProgram(subject.command) != 0) {
			state.SkipWithError(("failed: " + subject.command[0]).c_str());
			return;
		}
		const double s =
		    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		state.SetIterationTime(s);
		subject.seconds = std::min(subject.seconds, s);
	}
}

void BM_PlacardBuild(benchmark::State &state)
{
	timeRuns(state, placardBuild);
	// The picture as the player shows it.
	const std::vector<uint8_t> package =
	    placard::readFileBytes((workDir() / "photo.pkg").string(), placard::IMAGE_READ_LIMIT);
	const placard::PackageInfo info = placard::readPackage(package.data(), package.size());
	std::vector<uint8_t> shown(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
	if (info.pictureWidth != WIDTH || info.pictureHeight != HEIGHT) {
		state.SkipWithError("unexpected picture size");
		return;
	}
	for (int y = 0; y < HEIGHT; ++y)
		for (int x = 0; x < WIDTH; ++x) {
			const placard::Rgb6 &c =
			    info.shownPalette[info.screenPixels[static_cast<std::size_t>(y) * 640 + x]];
			uint8_t *p = &shown[(static_cast<std::size_t>(y) * WIDTH + x) * 3];
			p[0] = placard::widenLevel(c.r), p[1] = placard::widenLevel(c.g),
			p[2] = placard::widenLevel(c.b);
		}
	// The last column shows its neighbour's colour, as every row must end.
	placardBuild.psnr = psnr(shown, reference);
	state.counters["PSNR_dB"] = placardBuild.psnr;
}

void BM_ImageMagickConvert(benchmark::State &state)
{
	timeRuns(state, imageMagick);
	int w = 0, h = 0, n = 0;
	stbi_uc *data = stbi_load((workDir() / "convert.png").c_str(), &w, &h, &n, 3);
	if (!data || w != WIDTH || h != HEIGHT) {
		stbi_image_free(data);
		state.SkipWithError("unexpected convert output");
		return;
	}
	const std::vector<uint8_t> shown(data, data + static_cast<std::size_t>(w) * h * 3);
	stbi_image_free(data);
	imageMagick.psnr = psnr(shown, reference);
	state.counters["PSNR_dB"] = imageMagick.psnr;
}

} // namespace

BENCHMARK(BM_PlacardBuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagickConvert)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
	const std::vector<uint8_t> rgb = photograph();
	const std::string photo = (workDir() / "photo.png").string();
	stbi_write_png_compression_level = 6;
	if (!stbi_write_png(photo.c_str(), SOURCE_WIDTH, SOURCE_HEIGHT, 3, rgb.data(),
	                    SOURCE_WIDTH * 3)) {
		std::fprintf(stderr, "cannot write %s\n", photo.c_str());
		return 1;
	}
	reference = areaAverage(rgb);
	placardBuild.command = {PLACARD_TOOL_PATH,
	                        "build",
	                        photo,
	                        "--mode",
	                        "25",
	                        "--fit",
	                        "--package-only",
	                        "--force",
	                        "-o",
	                        (workDir() / "photo.pkg").string()};
	imageMagick.command = {"convert",
	                       photo,
	                       "-resize",
	                       "640x480",
	                       "-colors",
	                       "256",
	                       (workDir() / "convert.png").string()};

	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::fflush(stdout);
	if (placardBuild.seconds < 1e9 && imageMagick.seconds < 1e9)
		std::printf("placard build / convert time: %.2f (%.0f ms / %.0f ms, fastest runs)\n"
		            "PSNR against the 3:1 area average: placard build %.2f dB, convert %.2f dB\n",
		            placardBuild.seconds / imageMagick.seconds, placardBuild.seconds * 1000,
		            imageMagick.seconds * 1000, placardBuild.psnr, imageMagick.psnr);
	std::error_code ec;
	fs::remove_all(workDir(), ec);
	return 0;
}
