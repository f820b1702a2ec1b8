// The web page of an announcement in Debian's chromium, headless, driven by
// puppeteer-core with real input events: after each step (first screen,
// Down, PgDn, a mouse move, a left click, Esc to the page, a key to the end)
// the canvas must hold exactly the screen that the headless display
// snapshots after the same input, and once the real screenshot too. Any page
// error, console error or request beyond the page itself fails. Ends with
// the line "N passed, N failed".
//
//   node browser_test.mjs --tool PLACARD --render SCREEN_TO_RGBA --sample ANNOUNCEMENT
//       --picture PNG --examples DIR --modules NODE_MODULES --work DIR
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
	options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['tool', 'render', 'sample', 'picture', 'examples', 'modules', 'work']) {
	if (!options[name]) {
		console.error(`browser_test: --${name} is missing`);
		process.exit(2);
	}
}
const require = createRequire(path.join(options.modules, 'index.js'));
const puppeteer = require('puppeteer-core');

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
	if (ok) {
		passed++;
		console.log(`ok: ${name}`);
	} else {
		failed++;
		console.log(`FAILED: ${name}${detail ? ': ' + detail : ''}`);
	}
	return ok;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const work = options.work;
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});

function placard(...args) {
	return execFileSync(options.tool, args, {cwd: work, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

// The steps, in CSS pixels of the page: the stage is 640 x 480, so a move of
// 24 is 24 pixels of a 640 x 480 mode and 10 of a 320 x 200 one.
const MOVE = 24;
const VIEWPORT = {width: 640, height: 512};

// Each announcement as a page, and its headless snapshots after the steps.
function fixture(name, source, screenHeight) {
	const page = path.join(work, `${name}.html`);
	placard('html', source, '-o', page);
	const script = path.join(work, `${name}.input`);
	fs.writeFileSync(script, [
		'+300 key Down', '+300 key PgDn', `+300 move 0 ${MOVE * screenHeight / 480}`,
		'+300 press left', '+2 release left', '+300 key Esc', '+300 key x', ''].join('\n'));
	const shots = path.join(work, `${name}-snapshots`);
	placard('render', source, '--input', script, '--snapshots', shots);
	// 0001 before Down, 0002 after it, 0003 after PgDn, 0004 after the move,
	// 0005 within the click, 0006 after it, 0007 the page after Esc, 0008 the end.
	const reference = (n) => {
		const out = path.join(work, `${name}-${n}`);
		execFileSync(options.render, [path.join(shots, `000${n}.screen`), out]);
		return ['on', 'off'].map((phase) => readRgba(`${out}.${phase}.rgba`));
	};
	return {name, url: pathToFileURL(page).href, title: name, reference};
}

function readRgba(file) {
	const bytes = fs.readFileSync(file);
	return {width: bytes.readUInt32LE(0), height: bytes.readUInt32LE(4), data: bytes.subarray(8)};
}

// The pixels that differ between two RGBA images of one size (alpha aside).
function differences(a, b) {
	if (a.width !== b.width || a.height !== b.height)
		return Infinity;
	let count = 0;
	for (let i = 0; i < a.width * a.height * 4; i += 4)
		if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2])
			count++;
	return count;
}

// A PNG as puppeteer's screenshots are (8-bit RGB or RGBA, not interlaced).
function decodePng(buffer) {
	let at = 8, width = 0, height = 0, channels = 0;
	const idat = [];
	while (at < buffer.length) {
		const length = buffer.readUInt32BE(at);
		const type = buffer.toString('latin1', at + 4, at + 8);
		const body = buffer.subarray(at + 8, at + 8 + length);
		if (type === 'IHDR') {
			width = body.readUInt32BE(0);
			height = body.readUInt32BE(4);
			if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6))
				throw new Error('screenshot PNG of an unexpected kind');
			channels = body[9] === 6 ? 4 : 3;
		} else if (type === 'IDAT') {
			idat.push(body);
		}
		at += 12 + length;
	}
	const raw = zlib.inflateSync(Buffer.concat(idat));
	const stride = width * channels;
	const out = Buffer.alloc(width * height * 4);
	let previous = Buffer.alloc(stride);
	for (let y = 0; y < height; y++) {
		const filter = raw[y * (stride + 1)];
		const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
		for (let x = 0; x < stride; x++) {
			const left = x >= channels ? line[x - channels] : 0;
			const up = previous[x];
			const corner = x >= channels ? previous[x - channels] : 0;
			let add = 0;
			if (filter === 1)
				add = left;
			else if (filter === 2)
				add = up;
			else if (filter === 3)
				add = (left + up) >> 1;
			else if (filter === 4) {
				const p = left + up - corner;
				const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
				add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
			}
			line[x] = (line[x] + add) & 255;
		}
		for (let x = 0; x < width; x++) {
			out[(y * width + x) * 4] = line[x * channels];
			out[(y * width + x) * 4 + 1] = line[x * channels + 1];
			out[(y * width + x) * 4 + 2] = line[x * channels + 2];
			out[(y * width + x) * 4 + 3] = 255;
		}
		previous = line;
	}
	return {width, height, data: out};
}

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
	'--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
	`--user-data-dir=${path.join(work, 'profile')}`];
if (process.getuid && process.getuid() === 0)
	args.push('--no-sandbox');
let browser;
try {
	browser = await puppeteer.launch({executablePath: process.env.PLACARD_CHROMIUM || '/usr/bin/chromium',
		headless: true, args, timeout: 60000});
} catch (e) {
	console.log(`skipped: chromium cannot start here: ${String(e.message).split('\n')[0]}`);
	process.exit(77);
}

const fixtures = [fixture('sample-announcement', options.sample, 480)];
// Mode 4's closing page starts with a BEL, for the beep.
const beepPage = path.join(work, 'beep-page.txt');
fs.writeFileSync(beepPage, '\x07' + fs.readFileSync(path.join(options.examples, 'page.txt'), 'utf8'));
for (const mode of [13, 4]) {
	const package_ = path.join(work, `mode${mode}`);
	placard('build', options.picture, '--mode', String(mode), '--fit', '--package-only',
		'--document', path.join(options.examples, 'document.txt'), '--page',
		mode === 4 ? beepPage : path.join(options.examples, 'page.txt'), '-o', package_);
	fixtures.push({...fixture(`mode${mode}`, package_, 200), beeps: mode === 4 ? 1 : 0});
}

// Until the player sleeps waiting for input, with no frame pending.
async function settle(page) {
	await sleep(150);
	for (let calm = 0, tries = 0; calm < 3 && tries < 400; tries++) {
		await sleep(30);
		const stats = await page.evaluate(() => Module.placardHost.stats);
		calm = stats.idle || stats.ended ? calm + 1 : 0;
	}
}

async function canvasImage(page) {
	return page.evaluate(() => {
		const canvas = document.getElementById('placard-screen');
		const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
		let text = '';
		for (let i = 0; i < data.length; i += 0x8000)
			text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
		return {width: canvas.width, height: canvas.height, data: btoa(text)};
	}).then((image) => ({...image, data: Buffer.from(image.data, 'base64')}));
}

function sameScreen(name, image, reference) {
	const counts = reference.map((phase) => differences(image, phase));
	return check(name, Math.min(...counts) === 0,
		`${image.width} x ${image.height} canvas against ${reference[0].width} x ${reference[0].height}: ` +
		`${Math.min(...counts)} pixels differ`);
}

for (const f of fixtures) {
	const page = await browser.newPage();
	await page.setViewport(VIEWPORT);
	const problems = [];
	page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
	page.on('console', (m) => {
		if (m.type() === 'error')
			problems.push(`console error: ${m.text()}`);
	});
	page.on('request', (r) => {
		if (r.url() !== f.url && !r.url().startsWith('data:'))
			problems.push(`request: ${r.url()}`);
	});
	page.on('requestfailed', (r) => {
		if (!r.url().startsWith('data:'))
			problems.push(`failed request: ${r.url()}`);
	});
	// Every sound the page starts, as its samples.
	await page.evaluateOnNewDocument(() => {
		window.placardSounds = [];
		const start = AudioBufferSourceNode.prototype.start;
		AudioBufferSourceNode.prototype.start = function (...rest) {
			const b = this.buffer;
			window.placardSounds.push({rate: b.sampleRate, samples: Array.from(b.getChannelData(0))});
			return start.apply(this, rest);
		};
	});
	await page.goto(f.url, {waitUntil: 'load'});
	await page.evaluate(() => {
		window.placardTest = {prevented: {}};
		addEventListener('keydown', (e) => { window.placardTest.prevented[e.key] = e.defaultPrevented; });
		addEventListener('contextmenu', (e) => { window.placardTest.prevented.contextmenu = e.defaultPrevented; });
	});
	const centre = {x: VIEWPORT.width / 2, y: 240};
	await page.mouse.move(centre.x, centre.y);
	await settle(page);
	check(`${f.name}: the title is the announcement's name`, (await page.title()) === f.title, await page.title());
	sameScreen(`${f.name}: first screen`, await canvasImage(page), f.reference(1));

	if (f.name === 'sample-announcement') {
		// Once as a person sees it: the canvas is shown at 1:1 here.
		const box = await page.evaluate(() => {
			const r = document.getElementById('placard-screen').getBoundingClientRect();
			return {x: r.x, y: r.y, width: r.width, height: r.height};
		});
		const shot = decodePng(Buffer.from(await page.screenshot({clip: box, type: 'png'})));
		sameScreen(`${f.name}: first screen in a real screenshot`, shot, f.reference(1));
	}

	await page.keyboard.press('ArrowDown');
	await settle(page);
	sameScreen(`${f.name}: after Down`, await canvasImage(page), f.reference(2));
	await page.keyboard.press('PageDown');
	await settle(page);
	sameScreen(`${f.name}: after PgDn`, await canvasImage(page), f.reference(3));
	const kept = await page.evaluate(() => ({scroll: scrollY, prevented: window.placardTest.prevented}));
	check(`${f.name}: the page keeps its keys`, kept.scroll === 0 && kept.prevented.ArrowDown &&
		kept.prevented.PageDown, JSON.stringify(kept));

	await page.mouse.move(centre.x, centre.y + MOVE);
	await settle(page);
	sameScreen(`${f.name}: after a mouse move`, await canvasImage(page), f.reference(4));
	// The quickest click, as the headless script's press and release two
	// polls apart. A click held over several frames scrolls a line each
	// frame, as in the window display, so both events are sent at once while
	// the page is busy for a moment: they wait in it together, and the
	// release is there before the frame that shows the press.
	const cdp = await page.createCDPSession();
	const at = {x: centre.x, y: centre.y + MOVE, button: 'left', clickCount: 1};
	const busy = page.evaluate(() => {
		const end = performance.now() + 80;
		while (performance.now() < end) {
		}
	});
	await sleep(20);
	await Promise.all([
		cdp.send('Input.dispatchMouseEvent', {...at, type: 'mousePressed', buttons: 1}),
		cdp.send('Input.dispatchMouseEvent', {...at, type: 'mouseReleased', buttons: 0}),
		busy,
	]);
	await cdp.detach();
	await settle(page);
	check(`${f.name}: the first click locks the pointer`,
		await page.evaluate(() => document.pointerLockElement === document.getElementById('placard-stage')));
	sameScreen(`${f.name}: after a left click`, await canvasImage(page), f.reference(6));
	await page.keyboard.press('Escape');
	await settle(page);
	sameScreen(`${f.name}: the page after Esc`, await canvasImage(page), f.reference(7));
	// The beep: 31/64 s of a square wave of the PC timer's 1193182 / 1331 Hz.
	const sounds = await page.evaluate(() => window.placardSounds);
	const beepsOk = sounds.length === (f.beeps || 0) && sounds.every(({rate, samples}) => {
		const levels = new Set(samples.map((v) => Math.round(v * 32768)));
		let edges = 0;
		for (let i = 1; i < samples.length; i++)
			edges += (samples[i] > 0) !== (samples[i - 1] > 0) ? 1 : 0;
		const hz = edges / 2 / (samples.length / rate);
		return Math.abs(samples.length - rate * 31 / 64) <= 1 && levels.size === 2 &&
			levels.has(6000) && levels.has(-6000) && Math.abs(hz - 1193182 / 1331) < 3;
	});
	check(`${f.name}: ${f.beeps || 0} beep(s) of the PC speaker`, beepsOk,
		JSON.stringify(sounds.map(({rate, samples}) => ({rate, length: samples.length}))));
	await page.keyboard.press('x');
	await page.waitForFunction(() => Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	await settle(page);
	sameScreen(`${f.name}: the end after a key`, await canvasImage(page), f.reference(8));
	const end = await page.evaluate(() => ({
		code: Module.placardHost.stats.exitCode,
		line: document.getElementById('placard-status').hidden ? '' :
			document.getElementById('placard-status').textContent,
		again: !document.getElementById('placard-again').hidden,
	}));
	check(`${f.name}: "The announcement has ended" with a control to play again`,
		end.code === 0 && end.line === 'The announcement has ended' && end.again, JSON.stringify(end));

	await page.keyboard.press('/');
	await page.mouse.click(centre.x, centre.y, {button: 'right'});
	const prevented = await page.evaluate(() => window.placardTest.prevented);
	check(`${f.name}: no find by / and no context menu`, prevented['/'] && prevented.contextmenu,
		JSON.stringify(prevented));

	// The browser enters and leaves full screen a moment after the key.
	await page.keyboard.press('F11');
	const full = await page.waitForFunction(() => document.fullscreenElement?.id, {timeout: 5000})
		.then((handle) => handle.jsonValue()).catch(() => '');
	await page.keyboard.press('F11');
	const windowed = await page.waitForFunction(() => document.fullscreenElement === null,
		{timeout: 5000}).then(() => true).catch(() => false);
	check(`${f.name}: F11 switches full screen on and off`, full === 'placard-stage' && windowed,
		`${full} ${windowed}`);

	await page.click('#placard-again');
	await page.waitForFunction(() => !Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	await settle(page);
	sameScreen(`${f.name}: played again`, await canvasImage(page), f.reference(1));
	await page.keyboard.down('Control');
	await page.keyboard.press('KeyC');
	await page.keyboard.up('Control');
	await page.waitForFunction(() => Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	check(`${f.name}: Ctrl+C is Ctrl-Break (exit status 255)`,
		(await page.evaluate(() => Module.placardHost.stats.exitCode)) === 255);

	check(`${f.name}: no page error, console error or request`, problems.length === 0, problems.join('; '));
	await page.close();
}

await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
