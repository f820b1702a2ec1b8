// The page's side of the web player: the canvas and its place on the page,
// the keyboard and mouse events queued for the player, the beep, full
// screen, and the end of the presentation with its "Play again".
'use strict';

var Module = (function () {
	const stage = document.getElementById('placard-stage');
	const canvas = document.getElementById('placard-screen');
	const context = canvas.getContext('2d', {alpha: false});
	const statusLine = document.getElementById('placard-status');
	const againButton = document.getElementById('placard-again');
	const fullButton = document.getElementById('placard-full');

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

	const events = [];
	let wake = null;
	let restX = 0, restY = 0; // motion not yet given out as whole pixels
	let image = null;
	let audio = null;
	let beepsEnd = 0;
	let playing = false;
	// What the page has done, for the tests and the benchmarks to read.
	// idle: the player sleeps, waiting for input.
	const stats = {draws: 0, lastDrawAt: 0, settledAt: 0, idle: false, ended: false, exitCode: null};
	let lastEscapeAt = -1e9;

	function push(event) {
		if (!playing)
			return;
		events.push(event);
		if (wake)
			wake();
	}

	function layout() {
		const room = stage.getBoundingClientRect();
		const aspect = square ? canvas.width / canvas.height : 4 / 3;
		let width = room.width, height = room.width / aspect;
		if (height > room.height) {
			height = room.height;
			width = room.height * aspect;
		}
		canvas.style.width = Math.max(1, Math.floor(width)) + 'px';
		canvas.style.height = Math.max(1, Math.floor(height)) + 'px';
	}

	function toggleFullscreen() {
		if (document.fullscreenElement)
			document.exitFullscreen().catch(() => {});
		else if (stage.requestFullscreen)
			stage.requestFullscreen().catch(() => {});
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
		if (audio.state === 'suspended')
			audio.resume().catch(() => {});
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
		if (!playing)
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
		toggleFullscreen();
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
	document.addEventListener('fullscreenchange', layout);
	new ResizeObserver(layout).observe(stage);

	const host = {
		stats: stats,

		start() {
			restX = restY = 0;
		},

		takeEvent() {
			return events.shift() || null;
		},

		// Draws the picture at the next animation frame and resolves then.
		present(pixels, width, height) {
			return new Promise((resolve) => {
				requestAnimationFrame(() => {
					if (!image || canvas.width !== width || canvas.height !== height) {
						canvas.width = width;
						canvas.height = height;
						image = context.createImageData(width, height);
						layout();
					}
					image.data.set(pixels);
					context.putImageData(image, 0, 0);
					stats.draws++;
					stats.lastDrawAt = performance.now();
					resolve();
				});
			});
		},

		// Resolves at the next input event, or after `milliseconds`.
		wait(milliseconds) {
			if (!stats.settledAt && stats.draws > 0)
				stats.settledAt = stats.lastDrawAt;
			if (events.length > 0)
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
			return audio && audio.state === 'running' ? audio.sampleRate : 0;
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
			const at = Math.max(audio.currentTime, beepsEnd);
			source.start(at);
			beepsEnd = at + buffer.duration;
		},
	};

	function packageBytes() {
		const text = document.getElementById('placard-package').textContent.replace(/\s+/g, '');
		const binary = atob(text);
		const bytes = new Uint8Array(binary.length);
		for (let i = 0; i < binary.length; i++)
			bytes[i] = binary.charCodeAt(i);
		return bytes;
	}

	function ended(code) {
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
		const module = host.module;
		const at = module._malloc(Math.max(bytes.length, 1));
		module.HEAPU8.set(bytes, at);
		statusLine.hidden = true;
		againButton.hidden = true;
		stats.ended = false;
		stats.exitCode = null;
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
	layout();

	return {
		placardHost: host,
		// The player's script stands before the Package in the page, so that
		// its WebAssembly compiles while the Package is still being read.
		onRuntimeInitialized() {
			host.module = Module;
			if (document.readyState === 'loading')
				document.addEventListener('DOMContentLoaded', play, {once: true});
			else
				play();
		},
		onAbort(what) {
			ended(null);
			statusLine.textContent = 'The announcement has stopped: ' + what;
		},
	};
})();
