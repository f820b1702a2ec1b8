// The page's side of the web player: the canvas and its place on the page,
// the keyboard, mouse and touch events queued for the player, the keys for a
// touch screen, the beep, full screen, the screen's text for assistive
// technology and the document as text, and the end of the presentation with
// its "Play again". Minified by the build (display/web/make_page.mjs).

window.Module = (function () {
	const main = document.getElementById('placard-main');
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
	const textBody = document.getElementById('placard-text-body');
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
	// text: the screen's text; spoken: what the live region said, update by
	// update.
	const stats = {draws: 0, lastDrawAt: 0, shownAt: 0, settledAt: 0, idle: false, ended: false, exitCode: null,
		touchMoves: [], text: '', spoken: [], packageSize: 0,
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
			later(() => {
				document.body.classList.remove('placard-starting');
				// The picture has the keys from the start (given once the
				// first picture is shown: focusing lays the page out). A page
				// shown in a frame of another page takes the focus only if its
				// frame has it: an editor's preview must not take the keys
				// from the text being typed.
				if (presentationFocused() && (window.top === window || document.hasFocus()))
					focusPicture();
			});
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
	// The screen's lines as the live region last gave them.
	let spokenLines = [];
	// The icon is drawn from the first picture, once.
	let iconDrawn = false;
	const motion = matchMedia('(prefers-reduced-motion: reduce)');

	document.body.classList.toggle('placard-touch', matchMedia('(pointer: coarse)').matches);
	const label = document.title || 'Announcement';
	canvas.setAttribute('aria-label', label);
	heading.textContent = label;
	const documentText = document.getElementById('placard-document');
	const pageText = document.getElementById('placard-page-text');
	textButton.hidden = [documentText, pageText].every((part) => !part || part.textContent.trim() === '');

	// The keyboard: the presentation has the keys while its picture has the
	// focus (from the start, and again after a click on it or Esc from a
	// control); Tab and Shift+Tab move among the page's controls. The
	// picture's focus ring shows once the keyboard has moved the focus.
	function focusPicture() {
		canvas.focus({preventScroll: true});
	}
	function presentationFocused() {
		const at = document.activeElement;
		return !at || at === canvas || at === document.body || at === document.documentElement;
	}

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

	// Full screen: the picture with the page's controls. It asks for
	// landscape too, where the browser allows it. Where the browser has no
	// full screen for a page (an iPhone's) there is no button for it.
	const requestFullscreen = main.requestFullscreen || main.webkitRequestFullscreen;
	const fullscreenEnabled = document.fullscreenEnabled !== undefined ? document.fullscreenEnabled :
		document.webkitFullscreenEnabled;
	fullButton.hidden = !requestFullscreen || !fullscreenEnabled;
	function fullscreenElement() {
		return document.fullscreenElement || document.webkitFullscreenElement || null;
	}
	function toggleFullscreen() {
		if (fullButton.hidden)
			return;
		if (fullscreenElement()) {
			const exit = document.exitFullscreen || document.webkitExitFullscreen;
			Promise.resolve(exit.call(document)).catch(() => {});
		} else {
			Promise.resolve(requestFullscreen.call(main)).then(() => {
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

	// The text as a dialog over the whole page; the focus goes back where it
	// came from, or to the picture when a pointer closed it.
	function textShown() {
		return textPanel.open;
	}
	let textOpener = null;
	function showText(byPointer) {
		if (textShown())
			return;
		textOpener = byPointer ? canvas : document.activeElement;
		textPanel.showModal();
		textBody.scrollTop = 0;
		textBody.focus({preventScroll: true});
	}
	function closeText(byPointer) {
		if (textShown())
			textPanel.close();
		if (byPointer)
			textOpener = canvas;
	}
	textPanel.addEventListener('close', () => {
		const back = textOpener && !textOpener.hidden && textOpener.isConnected ? textOpener : canvas;
		textOpener = null;
		back.focus({preventScroll: true});
	});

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
		// The text keeps the keys (scrolling, selecting, copying, Tab); Esc
		// closes it, as a dialog.
		if (textShown())
			return;
		if (e.key === 'F11' || (e.key === 'Enter' && e.altKey && !e.ctrlKey)) {
			e.preventDefault();
			if (!e.repeat)
				toggleFullscreen();
			return;
		}
		if (e.key === 'Tab') {
			document.body.classList.add('placard-keyboard');
			return;
		}
		if (browserKey(e))
			return;
		// A control with the focus keeps Enter and Space; Esc gives the focus
		// back to the picture.
		if (!presentationFocused()) {
			if (e.key === 'Escape') {
				e.preventDefault();
				focusPicture();
			} else if (e.key !== 'Enter' && e.key !== ' ') {
				e.preventDefault();
			}
			return;
		}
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
		e.preventDefault();
		focusPicture();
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
		return e.pointerType === 'touch' || e.pointerType === 'pen';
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
		// A key tapped or clicked leaves the keyboard's keys with the picture.
		if (e.detail > 0)
			focusPicture();
	});
	addEventListener('pointerdown', (e) => {
		document.body.classList.remove('placard-keyboard');
		if (e.pointerType === 'touch' || e.pointerType === 'pen')
			showKeys();
	}, true);
	textButton.addEventListener('click', (e) => showText(e.detail > 0));
	textClose.addEventListener('click', (e) => closeText(e.detail > 0));
	motion.addEventListener('change', () => {
		if (wake)
			wake();
	});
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
	for (const name of ['fullscreenchange', 'webkitfullscreenchange'])
		document.addEventListener(name, () => {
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
				if (canvas.width !== width || canvas.height !== height) {
					canvas.width = width;
					canvas.height = height;
					// Before the page's first frame the ResizeObserver lays
					// the canvas out; a layout of the page now would only
					// hold the picture back.
					if (stageSize)
						applyLayout(stageSize);
				}
				// The player's pixels where they are, in its memory: not
				// copied first.
				context.putImageData(new ImageData(
					new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height), 0, 0);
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

		// The text the screen shows, and the line pitch of a document window
		// in it. The live region says the lines that came into view since it
		// last spoke (a moment after the screen settles, so that a quick run
		// of scrolls is said once): the whole screen at the start or when a
		// new one comes, the new line of a scroll.
		text(shown, pitch, cellHeight) {
			linePitch = pitch > 0 ? pitch : cellHeight + (cellHeight < 10 ? 2 : 0);
			stats.text = shown;
			clearTimeout(liveTimer);
			liveTimer = setTimeout(() => {
				const lines = shown.split('\n');
				const fresh = linesComing(spokenLines, lines);
				spokenLines = lines;
				if (fresh.length === 0)
					return;
				const said = fresh.join('\n');
				liveRegion.textContent = said;
				stats.spoken.push(said);
			}, 150);
		},

		// Blinking stays steady while the system asks for reduced motion,
		// as it changes.
		steady() {
			return motion.matches;
		},

		// Resolves at the next input event, or after `milliseconds`.
		wait(milliseconds) {
			if (!stats.settledAt && stats.draws > 0 && !frameBusy)
				stats.settledAt = stats.shownAt;
			started();
			if (!iconDrawn && stats.draws > 0) {
				iconDrawn = true;
				setTimeout(drawIcon, 0);
			}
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

	// The lines of `after` that were not in `before` (each line of
	// `before` matching one of `after` at most), blank lines aside.
	function linesComing(before, after) {
		const left = new Map();
		for (const line of before)
			left.set(line, (left.get(line) || 0) + 1);
		const out = [];
		for (const line of after) {
			const count = left.get(line) || 0;
			if (count > 0)
				left.set(line, count - 1);
			else if (line.trim() !== '')
				out.push(line);
		}
		return out;
	}

	// The page's icon (a tab's, a bookmark's, a home screen's): the middle
	// of the first picture.
	function drawIcon() {
		const side = Math.min(canvas.width, canvas.height);
		for (const [rel, size] of [['icon', 64], ['apple-touch-icon', 180]]) {
			const icon = document.createElement('canvas');
			icon.width = icon.height = size;
			const draw = icon.getContext('2d');
			draw.imageSmoothingQuality = 'high';
			draw.drawImage(canvas, (canvas.width - side) / 2, (canvas.height - side) / 2, side, side, 0, 0, size, size);
			const link = document.createElement('link');
			link.rel = rel;
			link.href = icon.toDataURL('image/png');
			document.head.appendChild(link);
		}
	}

	const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

	function fromBase64(text) {
		if (Uint8Array.fromBase64)
			return Uint8Array.fromBase64(text);
		const binary = atob(text);
		const bytes = new Uint8Array(binary.length);
		for (let i = 0; i < binary.length; i++)
			bytes[i] = binary.charCodeAt(i);
		return bytes;
	}

	// fflate's inflater (inflater.js), which the page holds as text: run the
	// first time that it is needed.
	function fflate() {
		if (!window.placardInflater) {
			const script = document.createElement('script');
			script.textContent = document.getElementById('placard-inflater').textContent;
			document.head.appendChild(script);
		}
		return window.placardInflater;
	}

	// Raw deflate data inflated by the browser where it can
	// (DecompressionStream); rejects where it cannot, or when the data is
	// damaged. Its output is read chunk by chunk, which takes only
	// microtasks: the inflating is done in those that follow the script,
	// before the next script of the page runs. (A Response's arrayBuffer()
	// would wait for tasks of its own, after the player's script has run.)
	function inflateNatively(bytes) {
		return new Promise((resolve, reject) => {
			const stream = new DecompressionStream('deflate-raw');
			const writer = stream.writable.getWriter();
			writer.write(bytes).catch(() => {});
			writer.close().catch(() => {});
			const reader = stream.readable.getReader();
			const parts = [];
			const next = (read) => {
				if (read.done) {
					resolve(joined(parts));
					return;
				}
				parts.push(read.value);
				reader.read().then(next, reject);
			};
			reader.read().then(next, reject);
		});
	}

	function joined(parts) {
		const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
		let at = 0;
		for (const part of parts) {
			bytes.set(part, at);
			at += part.length;
		}
		return bytes;
	}

	// The Package's bytes, written into the page compressed (raw deflate)
	// and in base64, inflated once. Base64 or compressed data that is damaged
	// gives the bytes before the damage (by fflate's inflater, which gives
	// what it has), so that the player reads what there is and reports the
	// rest as it reports any Package cut short.
	let packageData = null;
	const packageReady = (() => {
		const encoded = encodedPackage();
		return inflateNatively(encoded).catch(() => inflatePartly(encoded)).then((bytes) => {
			packageData = bytes;
		});
	})();
	function inflatePartly(encoded) {
		const parts = [];
		const inflater = new (fflate().Inflate)((part) => parts.push(part));
		// What the data gives before its end, even when the data is cut short.
		try {
			inflater.push(encoded, false);
			inflater.push(new Uint8Array(0), true);
		} catch (e) {
		}
		return joined(parts);
	}

	function encodedPackage() {
		const text = document.getElementById('placard-package').textContent.replace(/\s+/g, '');
		try {
			return fromBase64(text);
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

	// The player's WebAssembly, written into the page compressed and in
	// base64: inflated by the browser before the player's script runs, or by
	// fflate there.
	const wasmEncoded = fromBase64(document.getElementById('placard-wasm').textContent);
	let wasmData = null;
	inflateNatively(wasmEncoded).then((bytes) => {
		wasmData = bytes;
	}, () => {});

	// The end: the keys go, "Play again" comes (with the focus, when the
	// keys had it).
	function ended(code, status) {
		started();
		playing = false;
		events.length = 0;
		if (document.pointerLockElement)
			document.exitPointerLock();
		stats.ended = true;
		stats.exitCode = code;
		const focusInKeys = keyBar.contains(document.activeElement);
		document.body.classList.add('placard-ended');
		statusLine.textContent = status || 'The announcement has ended';
		againButton.hidden = false;
		if (focusInKeys)
			againButton.focus({preventScroll: true});
	}

	function play() {
		const bytes = packageData;
		stats.decodedAt = performance.now();
		stats.packageSize = bytes.length;
		const module = host.module;
		const at = module._malloc(Math.max(bytes.length, 1));
		module.HEAPU8.set(bytes, at);
		document.body.classList.remove('placard-ended');
		statusLine.textContent = '';
		againButton.hidden = true;
		stats.ended = false;
		stats.exitCode = null;
		stats.touchMoves = [];
		stats.spoken = [];
		spokenLines = [];
		pendingMotion = 0;
		playing = true;
		module.ccall('placard_play', 'number', ['number', 'number'], [at, bytes.length], {async: true})
			.then((code) => {
				module._free(at);
				ended(code);
			});
	}

	againButton.addEventListener('click', () => {
		focusPicture();
		play();
	});

	return {
		placardHost: host,
		// The player's script stands after the Package in the page, and its
		// WebAssembly is made ready while the script runs (compiled lazily,
		// function by function): the presentation starts at once, so that
		// the page's first frame can show the first picture.
		instantiateWasm(imports, receive) {
			const module = new WebAssembly.Module(wasmData || fflate().inflateSync(wasmEncoded));
			const instance = new WebAssembly.Instance(module, imports);
			receive(instance, module);
			return instance.exports;
		},
		onRuntimeInitialized() {
			host.module = Module;
			stats.runtimeAt = performance.now();
			if (packageData)
				play();
			else
				packageReady.then(play);
		},
		onAbort(what) {
			ended(null, 'The announcement has stopped: ' + what);
		},
	};
})();
