// The emulated screen as textures of the window's renderer, kept up to date
// with as little work as a still screen allows, and drawn into the window
// with the chosen scaling.
#pragma once

#include <SDL.h>

#include "display/screen_image.h"
#include "pc/screen.h"
#include "pc/settings.h"

namespace placard {

// Text mode has two looks, with its blinking characters shown and hidden;
// each is a texture of its own, made when the text screen changes, so that
// a blink edge only switches between them. The cursor is drawn into the
// texture of the phase that shows it, touching only its cell. A change of
// the screen uploads only the rows of pixels that changed. Each phase also
// keeps its finished frame, scaled to the window's size with its borders,
// in a render target (and for sharp scaling its whole-multiple enlargement
// in another), redrawn only when its texture or the window's size changed:
// a blink edge is then one copy of the frame without scaling.
class ScreenTextures {
public:
	explicit ScreenTextures(SDL_Renderer *renderer);
	~ScreenTextures();
	ScreenTextures(const ScreenTextures &) = delete;
	ScreenTextures &operator=(const ScreenTextures &) = delete;

	// Brings the textures up to the screen.
	void update(const Screen &screen);
	// Clears the window and draws the screen in the blink phase given, to
	// the window's output size, on black.
	void draw(const Screen &screen, bool blinkOn, int outputW, int outputH, Aspect aspect,
	          Scale scale);
	// The renderer lost its render targets (or all its textures).
	void targetsLost();
	void texturesLost();

private:
	struct CursorMark {
		bool drawn = false;
		int col = 0;
		int row = 0;
		int first = 0; // pixel rows of the cell
		int last = 0;
		bool operator==(const CursorMark &) const = default;
	};
	struct Phase {
		SDL_Texture *texture = nullptr;
		ScreenImage image; // what the texture holds, without the cursor
		bool uploaded = false;
		CursorMark cursor; // drawn into the texture over the image
		SDL_Texture *sharp = nullptr;
		int sharpW = 0;
		int sharpH = 0;
		bool sharpCurrent = false;
		SDL_Texture *frame = nullptr;
		int frameW = 0;
		int frameH = 0;
		bool frameCurrent = false;
		Aspect frameAspect = Aspect::Monitor;
		Scale frameScale = Scale::Sharp;
	};

	void updatePhase(Phase &phase, const Screen &screen, bool blinkOn);
	void placeCursor(Phase &phase, const Screen &screen, bool shown);
	void uploadCell(Phase &phase, const CursorMark &cell, const uint32_t *pixels);
	SDL_Texture *sharpTexture(Phase &phase, int w, int h);
	// Draws the phase into `target` (the window when null) of outputW x
	// outputH; false when that target cannot be drawn into.
	bool compose(Phase &phase, SDL_Texture *target, int outputW, int outputH, Aspect aspect,
	             Scale scale);
	static void changed(Phase &phase);
	static void release(Phase &phase);

	SDL_Renderer *renderer_ = nullptr;
	bool targets_ = false; // the renderer can draw into textures
	Phase on_;
	Phase off_;
	bool offInUse_ = false; // some character blinks
	ScreenImage scratch_;
};

} // namespace placard
