// A photograph made up for the benchmarks: a sky with clouds, textured hills
// and a lake, with a camera's grain; the same picture at any size for a
// given grain.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace placard::bench {

// Smooth value noise on a lattice of pseudo-random values.
inline double noise(double x, double y, uint32_t seed)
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

// Six octaves of the noise.
inline double fbm(double x, double y, uint32_t seed)
{
	double sum = 0, amplitude = 0.5;
	for (int i = 0; i < 6; ++i, x *= 2, y *= 2, amplitude /= 2)
		sum += amplitude * noise(x, y, seed + static_cast<uint32_t>(i));
	return sum;
}

// RGB bytes, row by row: sky gradient with clouds, hills of textured green
// and brown, a lake, and grain of this standard deviation in each channel.
inline std::vector<uint8_t> syntheticPhoto(int width, int height, double grainDeviation)
{
	std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
	std::mt19937 random(1);
	std::normal_distribution<double> grain(0.0, grainDeviation);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
			const double hill = 0.45 + 0.15 * fbm(u * 3, 0.5, 7);
			double c[3];
			if (v < hill) {
				const double cloud = std::clamp((fbm(u * 6, v * 14, 3) - 0.45) * 3, 0.0, 1.0);
				c[0] = 90 + 120 * v + 130 * cloud;
				c[1] = 140 + 80 * v + 100 * cloud;
				c[2] = 230 - 40 * v + 20 * cloud;
			} else if (v < 0.78) {
				const double t = fbm(u * 40, v * 40, 11);
				c[0] = 60 + 120 * t * (1 - v);
				c[1] = 90 + 110 * t;
				c[2] = 30 + 40 * t;
			} else {
				const double ripple = fbm(u * 8, v * 90, 5);
				c[0] = 30 + 60 * ripple;
				c[1] = 70 + 70 * ripple;
				c[2] = 110 + 90 * ripple;
			}
			uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
			for (int k = 0; k < 3; ++k)
				p[k] = static_cast<uint8_t>(std::clamp(c[k] + grain(random), 0.0, 255.0));
		}
	return rgb;
}

} // namespace placard::bench
