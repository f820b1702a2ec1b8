// The page's side of the web player: the canvas and its place on the page,
// the keyboard, mouse and touch events queued for the player, the keys for a
// touch screen, the beep, full screen, the screen's text for assistive
// technology and the document as text, and the end of the presentation with
// its "Play again".
'use strict';

var Module = (function () {
	const stage = document.getElementById('placard-stage');
	const canvas = document.getElementById('placard-screen');
	const context = canvas.getContext('2d', {alpha: false});
	const statusLine = document.getElementById('placard-status');
	const againButton = document.getElementById('placard-again');
	const fullButton = document.getElementById('placard-full');
	const keyBar = document.getElementById('placard-keys');
	const liveRegion = document.getElementById('placard-live');
	const textPanel = document.getElementById('placard-text');
	const textButton = document.getElementById('placard-show-text');
	const textClose = document.getElementById('placard-text-close');
	const heading = document.getElementById('placard-heading');

	// "#aspect=square" (or ?aspect=square) shows square pixels; the default
	// is the 4:3 shape of a PC monitor, whatever the mode.
	const square = /(^|[#?&])aspect=square(&|$)/.test(location.hash) ||
		/(^|[#?&])aspect=square(&|$)/.test(location.search);
	// Locked mouse motion (mouse counts, or pixels of the desktop's pointer)
	// for one pixel of the mode: the window display's rate, so a small
	// deliberate movement scrolls one line whatever the page's size.
	const COUNTS_PER_PIXEL = 12;
	const EVENT_KEY = 1, EVENT_MOVE = 2, EVENT_BUTTON = 3, EVENT_FOCUS_LOST = 4;
	const SHIFT = 1, CTRL = 2, ALT = 4, META = 8;
	// The player's buttons.
	const LEFT = 0, RIGHT = 1;
	// Touch: a press held this long without moving is the right button; a
	// finger that moves this far (CSS pixels) drags instead of tapping.
	const LONG_PRESS_MS = 500;
	const TAP_SLOP = 10;

	const events = [];
	let wake = null;
	let restX = 0, restY = 0; // motion not yet given out as whole pixels
	let image = null;
	let audio = null;
	let beepsEnd = 0;
	// The AudioContext suspended by the page between beeps, and its timer.
	let audioResting = false;
	let audioTimer = null;
	const AUDIO_REST_MS = 1000;
	let playing = false;
	// What the page has done, for the tests and the benchmarks to read.
	// idle: the player sleeps, waiting for input. shownAt: when the last
	// frame that showed a new picture began; settledAt: that of the first
	// screen the player waits on.
	// touchMoves: the mouse motion (pixels of the mode) that touch gave.
	const stats = {draws: 0, lastDrawAt: 0, shownAt: 0, settledAt: 0, idle: false, ended: false, exitCode: null,
		touchMoves: [], text: '',
		// When (performance.now()) the runtime was ready, the Package decoded
		// and the player started, and the first picture handed over.
		runtimeAt: 0, decodedAt: 0, firstPictureAt: 0};
	let lastEscapeAt = -1e9;

	function push(event) {
		if (!playing)
			return;
		events.push(event);
		if (wake)
			wake();
	}

	// Drawing: `frameBusy` while a picture drawn since the last animation
	// frame waits for the next; the waiters for that frame. The program's
	// code is never run inside the browser's rendering of a frame (it would
	// hold the frame back): what waits for a frame goes on in a task after it.
	let frameBusy = false;
	const SETTLE_AT_MOST_MS = 250;
	let frameWaiters = [];
	const resume = new MessageChannel();
	let resumeQueue = [];
	resume.port1.onmessage = () => {
		const queue = resumeQueue;
		resumeQueue = [];
		for (const then of queue)
			then();
	};
	function later(then) {
		resumeQueue.push(then);
		if (resumeQueue.length === 1)
			resume.port2.postMessage(0);
	}
	// The page's controls, kept out of its first frame, once the first
	// picture is on the screen (or the program waits without having drawn).
	function started() {
		if (document.body.classList.contains('placard-starting'))
			later(() => document.body.classList.remove('placard-starting'));
	}
	function frame() {
		frameBusy = false;
		// The frame that shows what was drawn since the last.
		stats.shownAt = performance.now();
		started();
		const waiters = frameWaiters;
		frameWaiters = [];
		for (const waiter of waiters)
			waiter();
	}
	// Runs `then` after the next animation frame, in a task of its own.
	function afterFrame(then) {
		frameWaiters.push(() => later(then));
	}
	// Draws with `draw` now, or at the next animation frame when one was
	// drawn since the last; resolves in a task after the drawing.
	function inFrame(draw) {
		return new Promise((resolve) => {
			const drawNow = () => {
				draw();
				stats.draws++;
				stats.lastDrawAt = performance.now();
				if (!frameBusy) {
					frameBusy = true;
					requestAnimationFrame(frame);
				}
				later(resolve);
			};
			if (!frameBusy)
				drawNow();
			else
				frameWaiters.push(() => {
					drawNow();
				});
		});
	}

	// The picture kept from the last present for each blink phase (0 off,
	// 1 on), and the phase the canvas shows.
	let phases = [null, null];
	let shownPhase = -1;
	// Touch: the fingers down, the gesture they make, the motion not yet
	// given to the player, and the document window's line pitch.
	const fingers = new Map();
	let gesture = null;
	let pendingMotion = 0;
	let linePitch = 16;
	let lastTouchAt = -1e9;
	let liveTimer = null;

	document.body.classList.toggle('placard-touch', matchMedia('(pointer: coarse)').matches);
	const label = document.title || 'Announcement';
	canvas.setAttribute('aria-label', label);
	heading.textContent = label;
	const documentText = document.getElementById('placard-document');
	textButton.hidden = !documentText || documentText.textContent.trim() === '';

	// The stage's size as the ResizeObserver last gave it, so that drawing
	// a picture of a new size needs no layout of the page.
	let stageSize = null;
	function layout() {
		const room = stageSize || stage.getBoundingClientRect();
		applyLayout(room);
	}
	function applyLayout(room) {
		const aspect = square ? canvas.width / canvas.height : 4 / 3;
		let width = room.width, height = room.width / aspect;
		if (height > room.height) {
			height = room.height;
			width = room.height * aspect;
		}
		canvas.style.width = Math.max(1, Math.floor(width)) + 'px';
		canvas.style.height = Math.max(1, Math.floor(height)) + 'px';
	}

	// Full screen asks for landscape too, where the browser allows it.
	function toggleFullscreen() {
		if (document.fullscreenElement) {
			document.exitFullscreen().catch(() => {});
		} else if (stage.requestFullscreen) {
			stage.requestFullscreen().then(() => {
				try {
					const lock = screen.orientation && screen.orientation.lock &&
						screen.orientation.lock('landscape');
					if (lock && lock.catch)
						lock.catch(() => {});
				} catch (e) {
				}
			}).catch(() => {});
		}
	}

	function textShown() {
		return !textPanel.hidden;
	}

	function showText(shown) {
		textPanel.hidden = !shown;
		textButton.setAttribute('aria-expanded', String(shown));
		if (shown)
			textClose.focus();
		else
			textButton.blur();
	}

	function startAudio() {
		if (!audio) {
			const AudioContext = window.AudioContext || window.webkitAudioContext;
			if (!AudioContext)
				return;
			try {
				audio = new AudioContext();
			} catch (e) {
				return;
			}
		}
		if (audio.state === 'suspended' && !audioResting)
			audio.resume().catch(() => {});
		restAudio();
	}

	// A running AudioContext keeps the browser's audio thread busy even in
	// silence: between beeps the page puts it to rest, and wakes it for the
	// next beep (the page's first gesture has allowed sound by then).
	function restAudio() {
		clearTimeout(audioTimer);
		audioTimer = setTimeout(() => {
			if (!audio || audio.state !== 'running')
				return;
			if (audio.currentTime < beepsEnd) {
				restAudio();
				return;
			}
			audioResting = true;
			audio.suspend().catch(() => {});
		}, AUDIO_REST_MS + Math.max(0, beepsEnd - audio.currentTime) * 1000);
	}

	function locked() {
		return document.pointerLockElement === stage;
	}

	function lockPointer() {
		if (locked() || !stage.requestPointerLock)
			return;
		// Unadjusted motion (no pointer acceleration) where the browser has it.
		let request;
		try {
			request = stage.requestPointerLock({unadjustedMovement: true});
		} catch (e) {
			request = null;
		}
		if (request && request.catch)
			request.catch(() => {
				const plain = stage.requestPointerLock();
				if (plain && plain.catch)
					plain.catch(() => {});
			});
	}

	// Keys the browser keeps: reload, developer tools, zoom, tabs and windows.
	function browserKey(e) {
		if (e.metaKey || e.key === 'F5' || e.key === 'F12')
			return true;
		if (!e.ctrlKey)
			return false;
		if (e.shiftKey && /^[ijcIJC]$/.test(e.key))
			return true;
		return /^[rlwtnqRLWTNQ+=0-]$/.test(e.key) || e.key === 'Tab';
	}

	function modifiers(e) {
		return (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0) |
			(e.metaKey ? META : 0);
	}

	addEventListener('keydown', (e) => {
		// The page's own buttons keep Enter and Space.
		if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' '))
			return;
		// The document as text keeps the keys (scrolling, selecting, copying);
		// Esc closes it.
		if (textShown()) {
			if (e.key === 'Escape') {
				e.preventDefault();
				showText(false);
			}
			return;
		}
		if (e.key === 'F11' || (e.key === 'Enter' && e.altKey && !e.ctrlKey)) {
			e.preventDefault();
			if (!e.repeat)
				toggleFullscreen();
			return;
		}
		if (browserKey(e))
			return;
		e.preventDefault();
		startAudio();
		if (e.key === 'Escape')
			lastEscapeAt = performance.now();
		const characters = Array.from(e.key);
		push({type: EVENT_KEY, a: characters.length === 1 ? characters[0].codePointAt(0) : 0,
			b: modifiers(e), code: e.code, key: e.key});
	}, true);

	function moveBy(dx, dy) {
		restX += dx;
		restY += dy;
		const x = Math.trunc(restX), y = Math.trunc(restY);
		if (x === 0 && y === 0)
			return;
		restX -= x;
		restY -= y;
		const last = events[events.length - 1];
		if (last && last.type === EVENT_MOVE) {
			last.a += x;
			last.b += y;
		} else {
			push({type: EVENT_MOVE, a: x, b: y, code: '', key: ''});
		}
		if (wake)
			wake();
	}

	addEventListener('mousemove', (e) => {
		if (!playing || textShown())
			return;
		if (locked()) {
			moveBy(e.movementX / COUNTS_PER_PIXEL, e.movementY / COUNTS_PER_PIXEL);
			return;
		}
		// Before the pointer is locked the hidden pointer moves with the hand
		// over the picture as it is shown.
		const shown = canvas.getBoundingClientRect();
		if (shown.width > 0 && shown.height > 0)
			moveBy(e.movementX * canvas.width / shown.width, e.movementY * canvas.height / shown.height);
	});

	// DOM buttons 0 left, 1 middle, 2 right; the player's 0 left, 1 right, 2 middle.
	const BUTTON_INDEX = {0: 0, 1: 2, 2: 1};

	stage.addEventListener('mousedown', (e) => {
		if (textPanel.contains(e.target))
			return;
		e.preventDefault();
		startAudio();
		// Once the presentation has ended the pointer stays free for the page.
		if (playing)
			lockPointer();
		if (e.button in BUTTON_INDEX)
			push({type: EVENT_BUTTON, a: BUTTON_INDEX[e.button], b: 1, code: '', key: ''});
	});
	addEventListener('mouseup', (e) => {
		if (e.button in BUTTON_INDEX)
			push({type: EVENT_BUTTON, a: BUTTON_INDEX[e.button], b: 0, code: '', key: ''});
	});
	stage.addEventListener('contextmenu', (e) => e.preventDefault());
	stage.addEventListener('dblclick', (e) => {
		if (textPanel.contains(e.target))
			return;
		e.preventDefault();
		// A double tap is two taps for the player, not full screen.
		if (performance.now() - lastTouchAt > 1000)
			toggleFullscreen();
	});

	// Touch and pen. A vertical drag scrolls the document window through the
	// player's own mouse rule (a move of more than a few pixels scrolls one
	// line each time the window is drawn): the finger's travel becomes mouse
	// motion in pixels of the mode, given out one line pitch at a time
	// whenever the player waits again, so that one line's height of travel
	// scrolls about one line. Drawing the finger up brings later lines. A tap
	// is the left button; a long press or a two-finger tap the right.
	function touchPointer(e) {
		return (e.pointerType === 'touch' || e.pointerType === 'pen') && !textPanel.contains(e.target);
	}

	function showKeys() {
		document.body.classList.add('placard-touch');
	}

	function click(button) {
		push({type: EVENT_BUTTON, a: button, b: 1, code: '', key: ''});
		push({type: EVENT_BUTTON, a: button, b: 0, code: '', key: ''});
	}

	// One line pitch of the motion waiting, when the player waits and has no
	// motion queued; true when it was given.
	function giveMotion() {
		if (!playing || Math.abs(pendingMotion) < linePitch ||
			events.some((event) => event.type === EVENT_MOVE))
			return false;
		const step = Math.sign(pendingMotion) * linePitch;
		pendingMotion -= step;
		stats.touchMoves.push(step);
		push({type: EVENT_MOVE, a: 0, b: step, code: '', key: ''});
		return true;
	}

	stage.addEventListener('pointerdown', (e) => {
		if (!touchPointer(e))
			return;
		e.preventDefault();
		lastTouchAt = performance.now();
		showKeys();
		startAudio();
		try {
			stage.setPointerCapture(e.pointerId);
		} catch (error) {
		}
		fingers.set(e.pointerId, {x: e.clientX, y: e.clientY, lastY: e.clientY});
		if (!gesture)
			gesture = {most: 0, moved: false, done: false, timer: null};
		gesture.most = Math.max(gesture.most, fingers.size);
		clearTimeout(gesture.timer);
		if (fingers.size === 1) {
			const held = gesture;
			held.timer = setTimeout(() => {
				if (!held.moved && !held.done && fingers.size === 1) {
					held.done = true;
					click(RIGHT);
				}
			}, LONG_PRESS_MS);
		}
	});
	stage.addEventListener('pointermove', (e) => {
		const finger = fingers.get(e.pointerId);
		if (!finger || !gesture)
			return;
		e.preventDefault();
		if (!gesture.moved && Math.hypot(e.clientX - finger.x, e.clientY - finger.y) > TAP_SLOP) {
			gesture.moved = true;
			clearTimeout(gesture.timer);
		}
		if (!gesture.moved || gesture.done || fingers.size !== 1)
			return;
		const shown = canvas.getBoundingClientRect();
		if (shown.height > 0)
			pendingMotion += (finger.lastY - e.clientY) * canvas.height / shown.height;
		finger.lastY = e.clientY;
		if (stats.idle)
			giveMotion();
	});
	function fingerUp(e) {
		if (!fingers.delete(e.pointerId) || !gesture)
			return;
		e.preventDefault();
		lastTouchAt = performance.now();
		if (fingers.size > 0)
			return;
		clearTimeout(gesture.timer);
		if (e.type === 'pointerup' && !gesture.moved && !gesture.done)
			click(gesture.most >= 2 ? RIGHT : LEFT);
		// What is less than a line is dropped; whole lines still go.
		pendingMotion = Math.trunc(pendingMotion / linePitch) * linePitch;
		gesture = null;
	}
	stage.addEventListener('pointerup', fingerUp);
	stage.addEventListener('pointercancel', fingerUp);
	// A touch screen's keys: the PC's keys as the keyboard gives them.
	keyBar.addEventListener('click', (e) => {
		const button = e.target.closest('button');
		if (!button || !button.dataset.key)
			return;
		startAudio();
		const name = button.dataset.key;
		if (name === 'Escape')
			lastEscapeAt = performance.now();
		push({type: EVENT_KEY, a: 0, b: 0, code: name, key: name});
	});
	addEventListener('pointerdown', (e) => {
		if (e.pointerType === 'touch' || e.pointerType === 'pen')
			showKeys();
	}, true);
	textButton.addEventListener('click', () => showText(true));
	textClose.addEventListener('click', () => showText(false));
	stage.addEventListener('wheel', (e) => e.preventDefault(), {passive: false});
	addEventListener('blur', () => push({type: EVENT_FOCUS_LOST, a: 0, b: 0, code: '', key: ''}));
	document.addEventListener('visibilitychange', () => {
		if (document.hidden)
			push({type: EVENT_FOCUS_LOST, a: 0, b: 0, code: '', key: ''});
	});
	// Browsers take Esc for themselves while the pointer is locked: it
	// releases the pointer and the page sees no key. The program gets its Esc
	// all the same (not when the pointer went because the page lost the focus).
	document.addEventListener('pointerlockchange', () => {
		if (locked() || !playing || document.hidden || !document.hasFocus())
			return;
		if (performance.now() - lastEscapeAt < 200)
			return;
		push({type: EVENT_KEY, a: 0, b: 0, code: 'Escape', key: 'Escape'});
	});
	fullButton.addEventListener('click', () => toggleFullscreen());
	document.addEventListener('fullscreenchange', () => {
		stageSize = null;
		layout();
	});
	// It gives the stage's size before the page is first drawn as well.
	new ResizeObserver((entries) => {
		const box = entries[entries.length - 1].contentRect;
		stageSize = {width: box.width, height: box.height};
		layout();
	}).observe(stage);

	const host = {
		stats: stats,

		start() {
			restX = restY = 0;
		},

		takeEvent() {
			return events.shift() || null;
		},

		// Draws the picture and resolves once the browser has had its turn.
		// It is drawn at once, unless a picture was drawn since the last
		// animation frame: then it is drawn at the next one, so that the
		// canvas is drawn at most once a frame. `fresh`: the screen changed
		// since the last picture (not only its blink phase).
		present(pixels, width, height, blinkOn, fresh) {
			const phase = blinkOn ? 1 : 0;
			if (fresh)
				phases = [null, null];
			if (!stats.firstPictureAt)
				stats.firstPictureAt = performance.now();
			return inFrame(() => {
				if (!image || canvas.width !== width || canvas.height !== height) {
					canvas.width = width;
					canvas.height = height;
					image = context.createImageData(width, height);
					// Before the page's first frame the ResizeObserver lays
					// the canvas out; a layout of the page now would only
					// hold the picture back.
					if (stageSize)
						applyLayout(stageSize);
				}
				image.data.set(pixels);
				context.putImageData(image, 0, 0);
				shownPhase = phase;
				// A second picture of one screen is a blink phase: it is
				// kept, so each phase is drawn here once.
				if (!fresh) {
					const kept = document.createElement('canvas');
					kept.width = width;
					kept.height = height;
					kept.getContext('2d', {alpha: false}).drawImage(canvas, 0, 0);
					phases[phase] = kept;
				}
			});
		},

		// Shows the kept picture of a blink phase; 1 when there was one.
		showPhase(blinkOn) {
			const phase = blinkOn ? 1 : 0;
			const kept = phases[phase];
			if (!kept)
				return Promise.resolve(0);
			if (shownPhase === phase)
				return Promise.resolve(1);
			return inFrame(() => {
				context.drawImage(kept, 0, 0);
				shownPhase = phase;
			}).then(() => 1);
		},

		// Resolves once what was drawn is on the screen: after the animation
		// frame that shows it, and once the page has been read to its end
		// (what the program does next takes a while).
		settle() {
			return new Promise((resolve) => {
				if (document.readyState === 'loading') {
					document.addEventListener('DOMContentLoaded', () => host.settle().then(resolve),
						{once: true});
					return;
				}
				if (!frameBusy) {
					resolve();
					return;
				}
				// A hidden page has no animation frames: it goes on soon all the same.
				let done = false;
				const once = () => {
					if (!done) {
						done = true;
						clearTimeout(timer);
						resolve();
					}
				};
				const timer = setTimeout(once, SETTLE_AT_MOST_MS);
				afterFrame(once);
			});
		},

		// The text the screen shows, for the live region (a moment after it
		// settles, so that a scroll is read once), and the line pitch of a
		// document window in it.
		text(shown, pitch, cellHeight) {
			linePitch = pitch > 0 ? pitch : cellHeight + (cellHeight < 10 ? 2 : 0);
			stats.text = shown;
			clearTimeout(liveTimer);
			liveTimer = setTimeout(() => {
				if (liveRegion.textContent !== shown)
					liveRegion.textContent = shown;
			}, 150);
		},

		steady() {
			return matchMedia('(prefers-reduced-motion: reduce)').matches;
		},

		// Resolves at the next input event, or after `milliseconds`.
		wait(milliseconds) {
			if (!stats.settledAt && stats.draws > 0 && !frameBusy)
				stats.settledAt = stats.shownAt;
			started();
			if (events.length > 0 || giveMotion())
				return Promise.resolve();
			stats.idle = true;
			return new Promise((resolve) => {
				const done = () => {
					clearTimeout(timer);
					wake = null;
					stats.idle = false;
					resolve();
				};
				const timer = setTimeout(done, milliseconds);
				wake = done;
			});
		},

		audioRate() {
			return audio && (audio.state === 'running' || audioResting) ? audio.sampleRate : 0;
		},

		// One beep of signed 16-bit samples at the audio rate, queued behind
		// the beeps still sounding.
		beep(samples) {
			if (!audio || samples.length === 0)
				return;
			const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
			const channel = buffer.getChannelData(0);
			for (let i = 0; i < samples.length; i++)
				channel[i] = samples[i] / 32768;
			const source = audio.createBufferSource();
			source.buffer = buffer;
			source.connect(audio.destination);
			const play = () => {
				const at = Math.max(audio.currentTime, beepsEnd);
				source.start(at);
				beepsEnd = at + buffer.duration;
				restAudio();
			};
			if (audio.state === 'running') {
				play();
			} else {
				audioResting = false;
				audio.resume().then(play, () => {});
			}
		},
	};

	const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

	// The Package's bytes. Base64 that is damaged gives the bytes before the
	// damage, so that the player reads what there is and reports the rest as
	// it reports any Package cut short.
	function packageBytes() {
		const text = document.getElementById('placard-package').textContent.replace(/\s+/g, '');
		try {
			if (Uint8Array.fromBase64)
				return Uint8Array.fromBase64(text);
			const binary = atob(text);
			const bytes = new Uint8Array(binary.length);
			for (let i = 0; i < binary.length; i++)
				bytes[i] = binary.charCodeAt(i);
			return bytes;
		} catch (e) {
			const bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
			let count = 0, bits = 0, value = 0;
			for (const c of text) {
				const digit = BASE64.indexOf(c);
				if (digit < 0)
					break;
				value = (value << 6) | digit;
				bits += 6;
				if (bits >= 8) {
					bits -= 8;
					bytes[count++] = (value >> bits) & 255;
				}
			}
			return bytes.subarray(0, count);
		}
	}

	// The player's WebAssembly, written into the page as base64.
	function wasmBytes() {
		const text = document.getElementById('placard-wasm').textContent;
		if (Uint8Array.fromBase64)
			return Uint8Array.fromBase64(text);
		const binary = atob(text);
		const bytes = new Uint8Array(binary.length);
		for (let i = 0; i < binary.length; i++)
			bytes[i] = binary.charCodeAt(i);
		return bytes;
	}

	function ended(code) {
		started();
		playing = false;
		events.length = 0;
		if (document.pointerLockElement)
			document.exitPointerLock();
		stats.ended = true;
		stats.exitCode = code;
		statusLine.hidden = false;
		againButton.hidden = false;
	}

	function play() {
		const bytes = packageBytes();
		stats.decodedAt = performance.now();
		const module = host.module;
		const at = module._malloc(Math.max(bytes.length, 1));
		module.HEAPU8.set(bytes, at);
		statusLine.hidden = true;
		againButton.hidden = true;
		stats.ended = false;
		stats.exitCode = null;
		stats.touchMoves = [];
		pendingMotion = 0;
		playing = true;
		module.ccall('placard_play', 'number', ['number', 'number'], [at, bytes.length], {async: true})
			.then((code) => {
				module._free(at);
				ended(code);
			});
	}

	againButton.addEventListener('click', () => {
		againButton.blur();
		play();
	});

	return {
		placardHost: host,
		wasmBinary: wasmBytes(),
		// The player's script stands after the Package in the page, and its
		// WebAssembly is made ready while the script runs: the presentation
		// starts at once, so that the page's first frame can show the first
		// picture.
		onRuntimeInitialized() {
			host.module = Module;
			stats.runtimeAt = performance.now();
			play();
		},
		onAbort(what) {
			ended(null);
			statusLine.textContent = 'The announcement has stopped: ' + what;
		},
	};
})();
