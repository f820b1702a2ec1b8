// Draws the sample announcement's picture: a sunset over mountains and a
// still lake, made from gradients and value noise, 640 x 480, written as PNG.
// The lower half, which the text window covers, is kept calm.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr double HORIZON = 214.0;
constexpr double SUN_X = 440.0;
constexpr double SUN_Y = 142.0;
constexpr double SUN_RADIUS = 28.0;

struct Colour {
	double r = 0, g = 0, b = 0;
};

Colour mix(const Colour &a, const Colour &b, double t)
{
	t = std::clamp(t, 0.0, 1.0);
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(const Colour &c, double f)
{
	return {c.r * f, c.g * f, c.b * f};
}

Colour add(const Colour &a, const Colour &b)
{
	return {a.r + b.r, a.g + b.g, a.b + b.b};
}

double smooth(double t)
{
	t = std::clamp(t, 0.0, 1.0);
	return t * t * (3 - 2 * t);
}

// Value noise on a lattice, smoothly interpolated, summed over octaves.
double lattice(int x, int y)
{
	uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
	h = (h ^ (h >> 13)) * 1274126177u;
	return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double x, double y)
{
	const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
	const double fx = smooth(x - xi), fy = smooth(y - yi);
	const double a = lattice(xi, yi), b = lattice(xi + 1, yi), c = lattice(xi, yi + 1),
	             d = lattice(xi + 1, yi + 1);
	return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double fbm(double x, double y, int octaves)
{
	double sum = 0, amplitude = 0.5, total = 0;
	for (int i = 0; i < octaves; ++i) {
		sum += noise(x, y) * amplitude;
		total += amplitude;
		x *= 2.03;
		y *= 2.03;
		amplitude *= 0.5;
	}
	return sum / total;
}

// The sky from the zenith to the horizon, and the glow around the sun.
Colour sky(double x, double y)
{
	static const std::array<std::pair<double, Colour>, 5> STOPS = {{
	    {0.00, {10, 14, 48}},
	    {0.35, {52, 38, 104}},
	    {0.65, {176, 72, 96}},
	    {0.86, {236, 120, 64}},
	    {1.00, {255, 196, 120}},
	}};
	const double t = std::clamp(y / HORIZON, 0.0, 1.0);
	Colour c = STOPS[0].second;
	for (std::size_t i = 1; i < STOPS.size(); ++i)
		if (t <= STOPS[i].first) {
			c = mix(STOPS[i - 1].second, STOPS[i].second,
			        smooth((t - STOPS[i - 1].first) / (STOPS[i].first - STOPS[i - 1].first)));
			break;
		}
	const double d = std::hypot(x - SUN_X, (y - SUN_Y) * 1.3);
	c = add(c, scale(Colour{255, 150, 70}, 0.55 * std::exp(-d / 90.0)));
	return c;
}

Colour clouds(double x, double y, const Colour &behind)
{
	if (y < 40 || y > 180)
		return behind;
	const double band = std::exp(-std::pow((y - 120) / 45.0, 2));
	const double n = fbm(x / 170.0, y / 14.0, 5);
	const double cover = smooth((n - 0.52) / 0.18) * band;
	const double lit = std::clamp(1.0 - std::hypot(x - SUN_X, y - SUN_Y) / 520.0, 0.0, 1.0);
	const Colour tint = mix(Colour{92, 52, 104}, Colour{255, 150, 120}, lit * (y / 180.0) + 0.15);
	return mix(behind, tint, cover * 0.85);
}

double ridge(double x, double base, double height, double width, int seed)
{
	return base - height * fbm(x / width + seed * 17.0, seed * 3.1, 6);
}

Colour scene(double x, double y)
{
	if (y < HORIZON) {
		Colour c = clouds(x, y, sky(x, y));
		// Stars in the darkest part of the sky.
		if (y < 110 && lattice(static_cast<int>(x), static_cast<int>(y)) > 0.9975)
			c = mix(c, Colour{255, 250, 230}, 0.8 * (1.0 - y / 110.0));
		const double sun = std::hypot(x - SUN_X, y - SUN_Y);
		if (sun < SUN_RADIUS)
			c = mix(Colour{255, 236, 170}, Colour{255, 200, 120}, sun / SUN_RADIUS);
		const double far = ridge(x, 196, 70, 140, 1);
		const double near = ridge(x, 216, 56, 90, 2);
		if (y > far)
			c = mix(c, Colour{84, 46, 92}, 0.82);
		if (y > near)
			c = mix(Colour{34, 20, 48}, Colour{20, 12, 32}, (y - near) / 40.0);
		return c;
	}
	// The lake: the sky mirrored and darkened, a shimmer of the sun, and a
	// calm deep blue towards the bottom where the text stands.
	const double depth = (y - HORIZON) / (HEIGHT - HORIZON);
	const double mirrored = 2 * HORIZON - y;
	Colour c = scale(sky(x, std::max(mirrored, 0.0)), 0.42);
	const double ripple = fbm(x / 60.0, y / 3.0, 3);
	const double column = std::exp(-std::pow((x - SUN_X) / (24.0 + 60.0 * depth), 2));
	c = add(c, scale(Colour{255, 170, 90},
	                 0.5 * column * smooth((ripple - 0.45) / 0.2) * (1.0 - smooth(depth * 3))));
	return mix(c, Colour{12, 16, 40}, smooth(depth * 1.6));
}

uint8_t channel(double v)
{
	return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: make_picture OUT.png\n");
		return 2;
	}
	std::vector<uint8_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
	for (int y = 0; y < HEIGHT; ++y)
		for (int x = 0; x < WIDTH; ++x) {
			// Four samples a pixel smooth the edges of the sun and ridges.
			Colour sum;
			for (int s = 0; s < 4; ++s)
				sum = add(sum, scene(x + 0.25 + 0.5 * (s % 2), y + 0.25 + 0.5 * (s / 2)));
			uint8_t *p = &pixels[(static_cast<std::size_t>(y) * WIDTH + x) * 3];
			p[0] = channel(sum.r / 4);
			p[1] = channel(sum.g / 4);
			p[2] = channel(sum.b / 4);
		}
	if (!stbi_write_png(argv[1], WIDTH, HEIGHT, 3, pixels.data(), WIDTH * 3)) {
		std::fprintf(stderr, "make_picture: cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
