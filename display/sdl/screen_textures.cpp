// The window's textures of the emulated screen: per blink phase, updated by
// the rows that changed, the cursor by its cell, and scaled sharply through
// a render target.
#include "display/sdl/private/screen_textures.h"
#include "display/blink.h"

#include <algorithm>
#include <cstring>

#include "display/sdl/private/sdl_library.h"
#include "display/view_geometry.h"
#include "pc/palettes.h"

namespace placard {

namespace {

// Text mode as the window shows it: 9-pixel cells of 16 rows.
constexpr int CELL_WIDTH = 9;
constexpr int CELL_HEIGHT = 16;

// Returns null when SDL cannot create the texture, so callers must check. The format takes 32 bits
// a pixel, matching the uint32_t pixels uploaded from the rendered image. With blending off, a
// copy replaces what lies under it.
SDL_Texture *makeTexture(SDL_Renderer *renderer, int w, int h, int access, SDL_ScaleMode scale)
{
	SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, w, h);
	if (texture != nullptr) {
		SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
		SDL_SetTextureScaleMode(texture, scale);
	}
	return texture;
}

} // namespace

// Target support is asked once, here. Without it, draw composes straight into the window and
// compose falls back to nearest scaling.
ScreenTextures::ScreenTextures(SDL_Renderer *renderer)
    : renderer_(renderer), targets_(SDL_RenderTargetSupported(renderer) == SDL_TRUE)
{
}

// The renderer must still exist at this point, since SDL frees a renderer's textures along with
// it. The display therefore resets this object before it destroys the renderer.
ScreenTextures::~ScreenTextures()
{
	release(on_);
	release(off_);
}

void ScreenTextures::release(Phase &phase)
{
	if (phase.texture != nullptr)
		SDL_DestroyTexture(phase.texture);
	if (phase.sharp != nullptr)
		SDL_DestroyTexture(phase.sharp);
	if (phase.frame != nullptr)
		SDL_DestroyTexture(phase.frame);
	// Forgetting the image and the uploaded flag too makes the next update send every row.
	phase = Phase{};
}

// The sharp and frame textures are derived from phase.texture, so a change to its pixels makes
// both stale. They stay allocated and are redrawn on next use.
void ScreenTextures::changed(Phase &phase)
{
	phase.sharpCurrent = false;
	phase.frameCurrent = false;
}

void ScreenTextures::targetsLost()
{
	changed(on_);
	changed(off_);
}

void ScreenTextures::texturesLost()
{
	on_.uploaded = false;
	off_.uploaded = false;
	on_.cursor = {};
	off_.cursor = {};
	targetsLost();
}

// The off phase is rendered only while some cell blinks; otherwise draw uses the on phase for both
// halves of the blink.
void ScreenTextures::update(const Screen &screen)
{
	updatePhase(on_, screen, true);
	offInUse_ = anyCellBlinks(screen);
	if (offInUse_)
		updatePhase(off_, screen, false);
}

void ScreenTextures::updatePhase(Phase &phase, const Screen &screen, bool blinkOn)
{
	TextRenderOptions options;
	options.cellWidth = CELL_WIDTH;
	options.blinkOn = blinkOn;
	options.cursorOn = false; // drawn by placeCursor, into its cell only
	renderScreen(screen, scratch_, options);
	const int w = scratch_.width;
	const int h = scratch_.height;
	if (w <= 0 || h <= 0)
		return;

	// A new image size drops the derived textures and the cursor mark along with the old texture.
	// If creation fails, the phase stays empty and draw shows black.
	if (phase.texture == nullptr || phase.image.width != w || phase.image.height != h) {
		release(phase);
		phase.texture =
		    makeTexture(renderer_, w, h, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
		if (phase.texture == nullptr)
			return;
	}
	// The rows that differ from what the texture holds.
	int first = 0;
	int last = h - 1;
	if (phase.uploaded) {
		const size_t rowBytes = static_cast<size_t>(w) * sizeof(uint32_t);
		const auto rowDiffers = [&](int y) {
			const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w);
			return std::memcmp(&scratch_.pixels[at], &phase.image.pixels[at], rowBytes) != 0;
		};
		// Narrows the upload to one band from the first to the last differing row. If only rows
		// 100 and 115 differ, first is 100 and last 115, and 16 rows are sent, the equal ones
		// between included.
		while (first < h && !rowDiffers(first))
			++first;
		if (first == h)
			return; // nothing changed here
		while (last > first && !rowDiffers(last))
			--last;
	}
	const SDL_Rect rows{0, first, w, last - first + 1};
	SDL_UpdateTexture(phase.texture, &rows,
	                  scratch_.pixels.data() + static_cast<size_t>(first) * static_cast<size_t>(w),
	                  w * static_cast<int>(sizeof(uint32_t)));
	// Must follow the upload, which reads scratch_. From here phase.image matches the uploaded
	// rows and never contains the cursor, which is what lets placeCursor restore a cell from it.
	std::swap(phase.image, scratch_);
	phase.uploaded = true;
	changed(phase);
	// Rows uploaded over the cursor's cell took it away.
	if (phase.cursor.drawn && (phase.cursor.row - 1) * CELL_HEIGHT <= last &&
	    phase.cursor.row * CELL_HEIGHT - 1 >= first)
		phase.cursor = {};
}

void ScreenTextures::uploadCell(Phase &phase, const CursorMark &cell, const uint32_t *pixels)
{
	// Columns and rows count from 1: column 1, row 1 starts at pixel 0,0, and column 80, row 25 at
	// 711,384.
	const SDL_Rect rect{(cell.col - 1) * CELL_WIDTH, (cell.row - 1) * CELL_HEIGHT, CELL_WIDTH,
	                    CELL_HEIGHT};
	SDL_UpdateTexture(phase.texture, &rect, pixels,
	                  CELL_WIDTH * static_cast<int>(sizeof(uint32_t)));
	changed(phase);
}

// Moves the cursor within the texture alone: the old cell is restored from phase.image and the new
// one is a copy of its cell with the cursor lines filled in. At most two cells are uploaded.
void ScreenTextures::placeCursor(Phase &phase, const Screen &screen, bool shown)
{
	// The cursor's scan lines are given for an 8-line cell, as the BIOS
	// takes them, and drawn doubled on the 16-line cell.
	CursorMark wanted;
	const int start = screen.cursorStart & 0x1F;
	const int end = screen.cursorEnd & 0x1F;
	if (shown && screen.kind == ScreenKind::Text && screen.cursorVisible() && start <= end &&
	    screen.cursorCol >= 1 && screen.cursorCol <= TEXT_COLUMNS && screen.cursorRow >= 1 &&
	    screen.cursorRow <= TEXT_ROWS)
		wanted = {true, screen.cursorCol, screen.cursorRow, start * 2,
		          std::min(end * 2 + 1, CELL_HEIGHT - 1)};
	if (wanted == phase.cursor || phase.texture == nullptr ||
	    phase.image.width != TEXT_COLUMNS * CELL_WIDTH)
		return;

	uint32_t cell[CELL_WIDTH * CELL_HEIGHT];
	const auto copyCell = [&](const CursorMark &at) {
		for (int r = 0; r < CELL_HEIGHT; ++r)
			std::memcpy(&cell[r * CELL_WIDTH],
			            &phase.image.pixels[static_cast<size_t>((at.row - 1) * CELL_HEIGHT + r) *
			                                    static_cast<size_t>(phase.image.width) +
			                                static_cast<size_t>((at.col - 1) * CELL_WIDTH)],
			            sizeof(uint32_t) * CELL_WIDTH);
	};
	// Restoring comes before drawing because both may be the same cell, as when only the cursor's
	// shape changes; the other order would wipe the new cursor.
	if (phase.cursor.drawn) {
		copyCell(phase.cursor);
		uploadCell(phase, phase.cursor, cell);
	}
	if (wanted.drawn) {
		copyCell(wanted);
		// The cursor takes the foreground colour of the character under it, the low four bits of
		// the attribute.
		const uint32_t ink = rgbOf(egaColors()[screen.cell(wanted.col, wanted.row).attr & 15]);
		for (int r = wanted.first; r <= wanted.last; ++r)
			std::fill_n(&cell[r * CELL_WIDTH], CELL_WIDTH, ink);
		uploadCell(phase, wanted, cell);
	}
	phase.cursor = wanted;
}

// Keeps a copy of the phase enlarged to w by h, made with the nearest filter of phase.texture and
// then read with linear filtering. On null, compose scales phase.texture directly.
SDL_Texture *ScreenTextures::sharpTexture(Phase &phase, int w, int h)
{
	if (phase.sharp == nullptr || phase.sharpW != w || phase.sharpH != h) {
		if (phase.sharp != nullptr)
			SDL_DestroyTexture(phase.sharp);
		phase.sharp = makeTexture(renderer_, w, h, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
		phase.sharpW = w;
		phase.sharpH = h;
		phase.sharpCurrent = false;
		if (phase.sharp == nullptr)
			return nullptr;
	}
	if (!phase.sharpCurrent) {
		if (SDL_SetRenderTarget(renderer_, phase.sharp) != 0)
			return nullptr;
		SDL_RenderCopy(renderer_, phase.texture, nullptr, nullptr);
		// The window must be the target again before this texture can serve as a source.
		SDL_SetRenderTarget(renderer_, nullptr);
		phase.sharpCurrent = true;
	}
	return phase.sharp;
}

// Draws the phase into target, or into the window when target is null. False means the target
// could not be set and nothing was drawn to it.
bool ScreenTextures::compose(Phase &phase, SDL_Texture *target, int outputW, int outputH,
                             Aspect aspect, Scale scale)
{
	const ScalePlan plan = planScale(outputW, outputH, phase.image.width, phase.image.height,
	                                 aspect, targets_ ? scale : Scale::Nearest);
	// The whole-multiple stage first: it has a target of its own.
	SDL_Texture *source = phase.texture;
	if (plan.view.w > 0 && plan.smooth()) {
		if (SDL_Texture *sharp = sharpTexture(phase, plan.sharpW, plan.sharpH))
			source = sharp;
	}
	if (SDL_SetRenderTarget(renderer_, target) != 0)
		return false;
	SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
	// Clears the whole output, so whatever the view does not cover is black; an empty view leaves
	// only black.
	SDL_RenderClear(renderer_);
	if (plan.view.w > 0) {
		const SDL_Rect destination{plan.view.x, plan.view.y, plan.view.w, plan.view.h};
		SDL_RenderCopy(renderer_, source, nullptr, &destination);
	}
	if (target != nullptr)
		SDL_SetRenderTarget(renderer_, nullptr);
	return true;
}

void ScreenTextures::draw(const Screen &screen, bool blinkOn, int outputW, int outputH,
                          Aspect aspect, Scale scale)
{
	// The cursor blinks with the characters: the on phase's texture has it
	// while the cursor shows, the off phase's never.
	Phase &phase = offInUse_ && !blinkOn ? off_ : on_;
	// Comes before the frameCurrent test below, because moving or hiding the cursor makes the
	// cached frame stale.
	placeCursor(phase, screen, blinkOn);
	if (phase.texture == nullptr || !phase.uploaded || outputW <= 0 || outputH <= 0) {
		SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
		SDL_RenderClear(renderer_);
		return;
	}
	if (!targets_) {
		compose(phase, nullptr, outputW, outputH, aspect, scale);
		return;
	}
	// A frame that could not be created stays null, so each later draw tries again.
	if (phase.frame == nullptr || phase.frameW != outputW || phase.frameH != outputH) {
		if (phase.frame != nullptr)
			SDL_DestroyTexture(phase.frame);
		phase.frame = makeTexture(renderer_, outputW, outputH, SDL_TEXTUREACCESS_TARGET,
		                          SDL_ScaleModeNearest);
		phase.frameW = outputW;
		phase.frameH = outputH;
		phase.frameCurrent = false;
	}
	// The finished frame also depends on aspect and scale, so a change of either composes it anew
	// at the same size.
	if (phase.frameAspect != aspect || phase.frameScale != scale)
		phase.frameCurrent = false;
	if (!phase.frameCurrent) {
		if (phase.frame == nullptr ||
		    !compose(phase, phase.frame, outputW, outputH, aspect, scale)) {
			// Without a usable frame texture the picture goes straight to the window, and
			// frameCurrent stays false.
			compose(phase, nullptr, outputW, outputH, aspect, scale);
			return;
		}
		phase.frameCurrent = true;
		phase.frameAspect = aspect;
		phase.frameScale = scale;
	}
	SDL_RenderCopy(renderer_, phase.frame, nullptr, nullptr);
}

} // namespace placard
