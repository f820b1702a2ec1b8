// The web page of an announcement in Debian's chromium, headless, driven by
// puppeteer-core with real input events: after each step (first screen,
// Down, PgDn, a mouse move, a left click, Esc to the page, a key to the end)
// the canvas must hold exactly the screen that the headless display
// snapshots after the same input, and once the real screenshot too. Any page
// error, console error or request beyond the page itself fails. Then the
// sample with touch only on a phone in portrait and in landscape (a drag, the
// key bar, a tap, a long press, Done), the screen's text in the
// accessibility tree, axe-core's checks, a page whose Package is damaged and
// the page without script. Ends with the line "N passed, N failed".
//
// In Firefox (--browser firefox, driven through WebDriver BiDi) the steps
// that need the DevTools protocol (the quickest click, touch, the
// accessibility tree, pointer lock and full screen) are left out.
//
//   node browser_test.mjs --tool PLACARD --render SCREEN_TO_RGBA --sample ANNOUNCEMENT
//       --picture PNG --examples DIR --modules NODE_MODULES --work DIR [--browser firefox]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import {Checks, loadModules, readOptions, sleep} from './harness.mjs';

const options = readOptions('browser_test', ['tool', 'render', 'sample', 'picture', 'examples', 'modules', 'work']);
const {puppeteer, axeSource} = loadModules(options.modules);
const firefox = options.browser === 'firefox';
const engine = firefox ? 'firefox' : 'chromium';

const checks = new Checks();
const check = (name, ok, detail) => checks.check(name, ok, detail);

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
	browser = firefox ?
		await puppeteer.launch({browser: 'firefox', executablePath: process.env.PLACARD_FIREFOX,
			headless: true, timeout: 60000,
			// Sound once the page has had a key, as a person's Firefox allows it.
			extraPrefsFirefox: {'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0}}) :
		await puppeteer.launch({executablePath: process.env.PLACARD_CHROMIUM || '/usr/bin/chromium',
			headless: true, args, timeout: 60000});
} catch (e) {
	console.log(`skipped: ${engine} cannot start here: ${String(e.message).split('\n')[0]}`);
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


// A page of its own for a check, with its page errors, console errors and
// requests beyond the page collected.
async function openPage(url, viewport, problems) {
	const page = await browser.newPage();
	await page.setViewport(viewport);
	page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
	page.on('console', (m) => {
		if (m.type() === 'error')
			problems.push(`console error: ${m.text()}`);
	});
	page.on('request', (r) => {
		if (r.url() !== url && !r.url().startsWith('data:'))
			problems.push(`request: ${r.url()}`);
	});
	await page.goto(url, {waitUntil: 'load'});
	return page;
}

const samplePage = fixtures[0];

// The accessibility tree as one text, with every node's name and value,
// once the live region has said the screen's new lines.
async function accessibleText(page) {
	await sleep(400);
	const names = [];
	const walk = (node) => {
		if (!node)
			return;
		if (node.name)
			names.push(node.name);
		if (node.value)
			names.push(String(node.value));
		(node.children || []).forEach(walk);
	};
	walk(await page.accessibility.snapshot());
	return names.join('\n');
}

// axe-core's findings on a page as it is now.
async function axeFindings(page) {
	await page.evaluate(axeSource);
	return page.evaluate(async () => (await window.axe.run(document)).violations.map(
		(v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
}

// axe-core's rules on the sample, as it plays and with its text shown.
async function axeCheck() {
	const problems = [];
	const page = await openPage(samplePage.url, VIEWPORT, problems);
	await settle(page);
	const run = async () => {
		await page.evaluate(axeSource);
		return page.evaluate(async () => (await window.axe.run(document)).violations.map(
			(v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
	};
	const playing = await run();
	check(`${engine}: axe-core finds no violation in the playing page`, playing.length === 0, playing.join('; '));
	await page.click('#placard-show-text');
	const shown = await page.evaluate(() => ({
		panel: document.getElementById('placard-text').open,
		text: document.getElementById('placard-document').textContent,
	}));
	check(`${engine}: Text shows the whole document`, shown.panel &&
		shown.text.includes(fs.readFileSync(path.join(options.examples, 'document.txt'), 'utf8')
			.split(/\r?\n/).slice(-3).join('\n').trim()), JSON.stringify(shown).slice(0, 200));
	const withText = await run();
	check(`${engine}: axe-core finds no violation with the text shown`, withText.length === 0, withText.join('; '));
	await page.keyboard.press('Escape');
	const back = await page.evaluate(() => !document.getElementById('placard-text').open &&
		!Module.placardHost.stats.ended);
	await page.keyboard.press('ArrowDown');
	await settle(page);
	sameScreen(`${engine}: Esc closes the text and the presentation goes on`, await canvasImage(page),
		samplePage.reference(2));
	check(`${engine}: the closed text leaves the presentation as it was`, back);
	// The closing page, and the end.
	await page.keyboard.press('Escape');
	await settle(page);
	const closing = await run();
	check(`${engine}: axe-core finds no violation on the closing page`, closing.length === 0, closing.join('; '));
	await page.keyboard.press('x');
	await page.waitForFunction(() => Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	await settle(page);
	const atEnd = await run();
	check(`${engine}: axe-core finds no violation at the end`, atEnd.length === 0, atEnd.join('; '));
	check(`${engine}: no page error while checked`, problems.length === 0, problems.join('; '));
	await page.close();
}

// The sample with touch only, in the DevTools protocol's touch events, and
// each screen against the headless player's for the same mouse motion,
// buttons and keys.
async function touchOnly(viewport) {
	const name = `touch at ${viewport.width} x ${viewport.height}`;
	const portrait = viewport.height > viewport.width;
	const problems = [];
	const page = await openPage(samplePage.url, {...viewport, hasTouch: true, isMobile: true}, problems);
	await settle(page);
	const cdp = await page.createCDPSession();
	const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
	const rect = (selector) => page.evaluate((s) => {
		const r = document.querySelector(s).getBoundingClientRect();
		return {x: r.x, y: r.y, width: r.width, height: r.height};
	}, selector);
	const tap = async (point) => {
		await touch('touchStart', [point]);
		await sleep(40);
		await touch('touchEnd', []);
		await settle(page);
	};
	const tapButton = async (selector) => {
		const r = await rect(selector);
		await tap({x: r.x + r.width / 2, y: r.y + r.height / 2});
	};

	await touch('touchStart', [{x: 5, y: 5}]);
	await touch('touchCancel', []);
	const keys = await page.evaluate(() => [...document.querySelectorAll('#placard-keys button')].map((b) => {
		const r = b.getBoundingClientRect();
		return {name: b.textContent, width: r.width, height: r.height, shown: r.width > 0};
	}));
	check(`${name}: the key bar shows, its buttons at least 44 CSS pixels`, keys.length === 7 &&
		keys.every((k) => k.shown && k.width >= 44 && k.height >= 44), JSON.stringify(keys));
	const box = await rect('#placard-screen');
	const bar = await rect('#placard-keys');
	check(`${name}: the picture fills the ${portrait ? 'width, the keys below it' : 'height, the keys beside it'}`,
		Math.abs(box.width / box.height - 4 / 3) < 0.02 && (portrait ?
			box.width >= viewport.width - 1 && bar.y >= box.y + box.height - 1 :
			box.height >= viewport.height - 1 && bar.x >= box.x + box.width - 1),
		JSON.stringify({box, bar}));
	const shown = await accessibleText(page);
	check(`${name}: the accessibility tree holds the window's lines and the picture's name`,
		shown.includes('This program is an announcement: one file that carries a picture,') &&
		shown.includes(samplePage.title), shown.slice(0, 300));

	// A drag of 10 line heights up, as a finger moves.
	const canvasHeight = await page.evaluate(() => document.getElementById('placard-screen').height);
	const line = 16 * box.height / canvasHeight;
	const x = box.x + box.width / 2, y0 = box.y + box.height * 0.8;
	await touch('touchStart', [{x, y: y0}]);
	for (let i = 1; i <= 40; i++) {
		await touch('touchMove', [{x, y: y0 - 10.2 * line * i / 40}]);
		await sleep(16);
	}
	await touch('touchEnd', []);
	await settle(page);
	await sleep(300);
	await settle(page);
	const moves = await page.evaluate(() => Module.placardHost.stats.touchMoves);
	check(`${name}: the drag is 10 lines of the mouse's motion`, moves.length === 10 &&
		moves.every((m) => m === 16), JSON.stringify(moves));

	// The headless player after the same motion, keys and buttons.
	const steps = [...moves.map((m) => `+300 move 0 ${m}`), '+300 key End', '+300 key Home',
		'+300 key PgDn', '+300 press left', '+2 release left',
		...(portrait ? ['+300 press right', '+2 release right'] : ['+300 key Esc']),
		'+300 press left', '+2 release left'];
	const script = path.join(work, `touch-${viewport.width}.input`);
	fs.writeFileSync(script, steps.join('\n') + '\n');
	const shots = path.join(work, `touch-${viewport.width}-snapshots`);
	placard('render', options.sample, '--input', script, '--snapshots', shots);
	const after = (count) => {
		const n = String(count + 1).padStart(4, '0');
		const out = path.join(work, `touch-${viewport.width}-${n}`);
		execFileSync(options.render, [path.join(shots, `${n}.screen`), out]);
		return ['on', 'off'].map((phase) => readRgba(`${out}.${phase}.rgba`));
	};
	let done = moves.length;
	sameScreen(`${name}: the window after the drag is the headless player's after the same motion`,
		await canvasImage(page), after(done));
	for (const [label, selector] of [['End', 'End'], ['Home', 'Home'], ['PgDn', 'PageDown']]) {
		await tapButton(`#placard-keys [data-key="${selector}"]`);
		sameScreen(`${name}: the key bar's ${label}`, await canvasImage(page), after(++done));
	}
	await tap({x, y: y0});
	done += 2;
	sameScreen(`${name}: a tap is the left button (the next line)`, await canvasImage(page), after(done));
	if (portrait) {
		await touch('touchStart', [{x, y: y0}]);
		await sleep(700);
		await touch('touchEnd', []);
		await settle(page);
		done += 2;
		sameScreen(`${name}: a long press leaves the window`, await canvasImage(page), after(done));
	} else {
		await tapButton('#placard-keys [data-key="Escape"]');
		done += 1;
		sameScreen(`${name}: Done leaves the window`, await canvasImage(page), after(done));
	}
	await sleep(300);
	const pageText = await accessibleText(page);
	check(`${name}: the accessibility tree holds the closing page's text`,
		pageText.includes('Thank you for reading.'), pageText.slice(0, 300));
	await tap({x, y: y0});
	await page.waitForFunction(() => Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	// The press ends it: the release comes after the end.
	done += 1;
	sameScreen(`${name}: a tap leaves the closing page`, await canvasImage(page), after(done));
	check(`${name}: the announcement ends with status 0, the page unscrolled`,
		await page.evaluate(() => Module.placardHost.stats.exitCode === 0 && scrollY === 0));
	const endScreen = await page.evaluate(() => {
		const box = (id) => document.getElementById(id).getBoundingClientRect();
		const picture = box('placard-screen'), again = box('placard-again'), status = box('placard-status');
		const apart = (a, b) => a.bottom <= b.top || b.bottom <= a.top || a.right <= b.left || b.right <= a.left;
		return {keys: box('placard-keys').height, apart: apart(picture, again) && apart(picture, status),
			inside: again.bottom <= innerHeight && again.right <= innerWidth && again.width > 0};
	});
	check(`${name}: at the end the keys are gone, "Play again" and the status clear of the picture`,
		endScreen.keys === 0 && endScreen.apart && endScreen.inside, JSON.stringify(endScreen));
	check(`${name}: no page error, console error or request`, problems.length === 0, problems.join('; '));
	await cdp.detach();
	await page.close();
}

// Pages whose base64 is damaged at its start and half way: the player gets
// the bytes that the compressed data before the damage gives and shows what
// the headless player shows for them, its report of a Package it cannot show
// or the picture cut short.
async function damagedPackage() {
	const html = fs.readFileSync(fileURLToPath(samplePage.url), 'utf8');
	const encoded = /id="placard-package">([^<]*)/.exec(html)[1];
	for (const [where, cut] of [['at its start', 0], ['half way', Math.floor(encoded.length / 8) * 4]]) {
		const name = `base64 damaged ${where}`;
		const damaged = path.join(work, `damaged-${cut}.html`);
		fs.writeFileSync(damaged, html.replace(encoded, encoded.slice(0, cut) + '!#%' + encoded.slice(cut)));
		const bytes = path.join(work, `damaged-${cut}`);
		const kept = cut === 0 ? Buffer.alloc(0) : zlib.inflateRawSync(Buffer.from(encoded.slice(0, cut), 'base64'),
			{finishFlush: zlib.constants.Z_SYNC_FLUSH});
		fs.writeFileSync(bytes, kept);
		const shots = path.join(work, `damaged-${cut}-snapshots`);
		fs.writeFileSync(path.join(work, 'damaged.input'), '+300 key x\n');
		try {
			placard('render', bytes, '--input', path.join(work, 'damaged.input'), '--snapshots', shots);
		} catch (e) {
			// The player's status for a Package it refuses.
		}
		const out = path.join(work, `damaged-${cut}-0001`);
		execFileSync(options.render, [path.join(shots, '0001.screen'), out]);
		const problems = [];
		const page = await openPage(pathToFileURL(damaged).href, VIEWPORT, problems);
		await settle(page);
		const size = await page.evaluate(() => Module.placardHost.stats.packageSize);
		check(`${name}: the player gets the ${kept.length} bytes before the damage`, size === kept.length, `${size}`);
		sameScreen(`${name}: the page shows what the player makes of the bytes before the damage`,
			await canvasImage(page), ['on', 'off'].map((phase) => readRgba(`${out}.${phase}.rgba`)));
		if (cut === 0) {
			const text = await page.evaluate(() => Module.placardHost.stats.text);
			check(`${name}: the player's report is in the page's text too`, text.trim().length > 0, text);
		}
		check(`${name}: no page error`, problems.length === 0, problems.join('; '));
		await page.close();
	}
}

// Without script the page says what it is and gives the document's text.
async function withoutScript() {
	const page = await browser.newPage();
	await page.setJavaScriptEnabled(false);
	await page.setViewport(VIEWPORT);
	await page.goto(samplePage.url, {waitUntil: 'load'});
	const text = await page.evaluate(() => document.body.innerText);
	check('without script: the page says what it is and shows the document',
		text.includes('This page is an announcement') &&
		text.includes('This program is an announcement: one file that carries a picture,'), text.slice(0, 300));
	await page.close();
}

// Where an element is, in CSS pixels of the viewport.
async function rectOf(page, selector) {
	return page.evaluate((s) => {
		const r = document.querySelector(s).getBoundingClientRect();
		return {x: r.x, y: r.y, width: r.width, height: r.height};
	}, selector);
}

// The keyboard alone, as a person without a mouse uses the page: Tab and
// Shift+Tab reach each control with its focus shown and leave none of them
// trapped, Enter and Space work them, Esc from a control gives the keys back
// to the presentation, and Tab is never a PC key (nor the closing page's
// "any key").
async function keyboardOnly() {
	const name = `${engine}: keyboard only`;
	const problems = [];
	const page = await openPage(samplePage.url, VIEWPORT, problems);
	await settle(page);
	const focused = () => page.evaluate(() => {
		const e = document.activeElement;
		const style = getComputedStyle(e);
		return {id: e.id || e.tagName, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0,
			inText: document.getElementById('placard-text').contains(e)};
	});
	const stats = () => page.evaluate(() => ({text: Module.placardHost.stats.text, ended: Module.placardHost.stats.ended}));
	const first = await stats();
	check(`${name}: the picture has the focus at the start`, (await focused()).id === 'placard-screen');

	const tour = async (key, count) => {
		const seen = [];
		for (let i = 0; i < count; i++) {
			await page.keyboard.press(key);
			await sleep(50);
			seen.push(await focused());
		}
		return seen;
	};
	const forward = await tour('Tab', 2);
	check(`${name}: Tab reaches Text, then Full screen, each showing its focus`,
		forward.map((f) => f.id).join(' ') === 'placard-show-text placard-full' && forward.every((f) => f.ring),
		JSON.stringify(forward));
	await page.keyboard.down('Shift');
	const backward = await tour('Tab', 2);
	await page.keyboard.up('Shift');
	check(`${name}: Shift+Tab goes back to Text and to the picture, its focus shown`,
		backward.map((f) => f.id).join(' ') === 'placard-show-text placard-screen' && backward.every((f) => f.ring),
		JSON.stringify(backward));
	await sleep(300);
	const afterTabs = await stats();
	check(`${name}: Tab is no key of the presentation`, afterTabs.text === first.text && !afterTabs.ended);

	// The text, opened with Enter: the focus goes in and stays in while Tab
	// goes round; Esc closes it and the focus comes back to Text.
	while ((await focused()).id !== 'placard-show-text') {
		await page.keyboard.press('Tab');
		await sleep(50);
	}
	await page.keyboard.press('Enter');
	await sleep(100);
	const inside = [await focused()];
	await page.keyboard.down('Shift');
	inside.push(...await tour('Tab', 1));
	await page.keyboard.up('Shift');
	check(`${name}: Enter opens the text, the focus on it, and Shift+Tab goes to its Close`,
		await page.evaluate(() => document.getElementById('placard-text').open) &&
		inside.map((f) => f.id).join(' ') === 'placard-text-body placard-text-close', JSON.stringify(inside));
	await page.keyboard.press('Escape');
	await sleep(100);
	check(`${name}: Esc closes the text and the focus comes back to Text`,
		!await page.evaluate(() => document.getElementById('placard-text').open) &&
		(await focused()).id === 'placard-show-text');
	// Esc on a control gives the picture the focus, not the presentation its Esc.
	await page.keyboard.press('Escape');
	await sleep(300);
	check(`${name}: Esc from a control gives the keys back to the picture`,
		(await focused()).id === 'placard-screen' && (await stats()).text === first.text);
	await page.keyboard.press('ArrowDown');
	await settle(page);
	sameScreen(`${name}: the picture has the keys again`, await canvasImage(page), samplePage.reference(2));

	if (!firefox) {
		await page.keyboard.press('Tab');
		await page.keyboard.press('Tab');
		check(`${name}: the second Tab is on Full screen`, (await focused()).id === 'placard-full');
		await page.keyboard.press('Space');
		const full = await page.waitForFunction(() => document.fullscreenElement?.id, {timeout: 5000})
			.then((handle) => handle.jsonValue()).catch(() => '');
		check(`${name}: Space on Full screen puts the page with its controls in full screen`, full === 'placard-main');
		await page.keyboard.press('Space');
		await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000}).catch(() => {});
		await page.keyboard.down('Shift');
		await page.keyboard.press('Tab');
		await page.keyboard.press('Tab');
		await page.keyboard.up('Shift');
	}
	check(`${name}: back on the picture`, (await focused()).id === 'placard-screen');

	// The closing page: Tab moves the focus and does not end it.
	await page.keyboard.press('Escape');
	await settle(page);
	await page.keyboard.press('Tab');
	await sleep(500);
	check(`${name}: Tab on the closing page moves the focus and ends nothing`,
		!(await stats()).ended && (await stats()).text.includes('Thank you for reading.') &&
		(await focused()).id !== 'placard-screen');
	await page.keyboard.down('Shift');
	await page.keyboard.press('Tab');
	await page.keyboard.up('Shift');
	await page.keyboard.press('Enter');
	await page.waitForFunction(() => Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	check(`${name}: a key on the closing page ends it`, (await stats()).ended);
	const toAgain = await tour('Tab', 1);
	check(`${name}: the first Tab after the end is on Play again`, toAgain[0].id === 'placard-again',
		JSON.stringify(toAgain));
	await page.keyboard.press('Enter');
	await page.waitForFunction(() => !Module.placardHost.stats.ended, {timeout: 10000}).catch(() => {});
	await settle(page);
	sameScreen(`${name}: Enter on Play again plays it again`, await canvasImage(page), samplePage.reference(1));
	// Past the last control the focus leaves the page (for the browser's
	// own controls), or comes round to the picture: no control keeps it.
	const last = await tour('Tab', 3);
	check(`${name}: Tab past the last control leaves it`, last[1].id === 'placard-full' &&
		(!last[2].id.startsWith('placard-') || last[2].id === 'placard-screen'), JSON.stringify(last));
	check(`${name}: no page error`, problems.length === 0, problems.join('; '));
	await page.close();
}

// The live region says what came into view, as a reader would: the whole
// screen at the start, then one line for each line scrolled, and the closing
// page once when it comes.
async function liveRegionUpdates() {
	const name = `${engine}: the live region`;
	const problems = [];
	const page = await openPage(samplePage.url, VIEWPORT, problems);
	await settle(page);
	await sleep(300);
	const spoken = () => page.evaluate(() => Module.placardHost.stats.spoken);
	const start = await spoken();
	check(`${name}: one update at the start with the window's lines and the help band`, start.length === 1 &&
		start[0].includes('This program is an announcement: one file that carries a picture,') &&
		start[0].includes('Esc'), JSON.stringify(start));
	for (let i = 0; i < 5; i++) {
		await page.keyboard.press('ArrowDown');
		await settle(page);
		await sleep(250);
	}
	const scrolled = (await spoken()).slice(1);
	const documentWords = fs.readFileSync(path.join(options.examples, 'document.txt'), 'utf8').replace(/\s+/g, ' ');
	// (A blank line that comes into view says nothing.)
	check(`${name}: five one-line scrolls, an update of the one new line of the document for each`,
		scrolled.length >= 4 && scrolled.length <= 5 && scrolled.every((u) => !u.includes('\n') &&
			!u.includes('Esc') && documentWords.includes(u.trim().replace(/\s+/g, ' '))), JSON.stringify(scrolled));
	await page.keyboard.press('Escape');
	await settle(page);
	await sleep(300);
	const closing = (await spoken()).slice(1 + scrolled.length);
	check(`${name}: the closing page's text once when it comes`, closing.length === 1 &&
		closing[0].includes('Thank you for reading.'), JSON.stringify(closing));
	const icon = await page.evaluate(() => document.querySelector('link[rel="icon"]')?.href || '');
	check(`${engine}: an icon drawn from the picture`, icon.startsWith('data:image/png;base64,'), icon.slice(0, 40));
	check(`${name}: no page error`, problems.length === 0, problems.join('; '));
	await page.close();
}

// Without script the text scrolls by wheel and keys (and in Chromium by
// finger), and holds the closing page's text. Firefox is given the page as
// a browser without script shows it: no scripts, the noscript part shown.
async function scriptOffScrolling() {
	const name = `${engine}: without script`;
	let url = samplePage.url;
	if (firefox) {
		const html = fs.readFileSync(fileURLToPath(samplePage.url), 'utf8')
			.replace(/<script[\s\S]*?<\/script>/g, '').replace(/<\/?noscript>/g, '');
		const file = path.join(work, 'script-off.html');
		fs.writeFileSync(file, html);
		url = pathToFileURL(file).href;
	}
	const open = async (viewport) => {
		const page = await browser.newPage();
		if (!firefox)
			await page.setJavaScriptEnabled(false);
		await page.setViewport(viewport);
		await page.goto(url, {waitUntil: 'load'});
		return page;
	};
	const desk = await open(VIEWPORT);
	const text = await desk.evaluate(() => document.body.innerText);
	check(`${name}: the page says what it is and holds the document and the closing page`,
		text.includes('This page is an announcement') &&
		text.includes('This program is an announcement: one file that carries a picture,') &&
		text.includes('Thank you for reading.'), text.slice(0, 300));
	const height = await desk.evaluate(() => document.documentElement.scrollHeight);
	await desk.mouse.move(300, 300);
	for (let i = 0; i < 8; i++) {
		await desk.mouse.wheel({deltaY: 100});
		await sleep(30);
	}
	await sleep(500);
	const wheeled = await desk.evaluate(() => scrollY);
	check(`${name}: the wheel scrolls the ${height} px page`, wheeled >= 400, `${wheeled}`);
	await desk.keyboard.press('End');
	await sleep(700);
	const ended = await desk.evaluate(() => scrollY + innerHeight >= document.documentElement.scrollHeight - 2);
	check(`${name}: End scrolls to its end`, ended);
	await desk.close();
	if (!firefox) {
		const phone = await open({width: 390, height: 844, isMobile: true, hasTouch: true});
		const cdp = await phone.createCDPSession();
		const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
		await touch('touchStart', [{x: 200, y: 700}]);
		for (let i = 1; i <= 30; i++) {
			await touch('touchMove', [{x: 200, y: 700 - 20 * i}]);
			await sleep(16);
		}
		await touch('touchEnd', []);
		await sleep(800);
		const dragged = await phone.evaluate(() => scrollY);
		check(`${name}: a 600 px drag scrolls the text`, dragged >= 400, `${dragged}`);
		await cdp.detach();
		await phone.close();
	}
}

// Touch on a phone: taps of the DevTools protocol's touch events.
async function touchPage(viewport, problems) {
	const page = await openPage(samplePage.url, {...viewport, hasTouch: true, isMobile: true}, problems);
	await settle(page);
	const cdp = await page.createCDPSession();
	const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
	const tap = async (selector) => {
		const r = await rectOf(page, selector);
		await touch('touchStart', [{x: r.x + r.width / 2, y: r.y + r.height / 2}]);
		await sleep(40);
		await touch('touchEnd', []);
		await sleep(300);
	};
	const drag = async (x, from, to) => {
		await touch('touchStart', [{x, y: from}]);
		for (let i = 1; i <= 20; i++) {
			await touch('touchMove', [{x, y: from + (to - from) * i / 20}]);
			await sleep(16);
		}
		await touch('touchEnd', []);
	};
	// A touch shows the key bar.
	await touch('touchStart', [{x: 5, y: 5}]);
	await touch('touchCancel', []);
	await sleep(100);
	return {page, cdp, touch, tap, drag};
}

// On a phone the text fills the screen, its Close stays in view however far
// it is read, and the presentation goes on after it.
async function textOnAPhone() {
	const name = 'text on a phone';
	const viewport = {width: 390, height: 844};
	const problems = [];
	const {page, cdp, tap, drag} = await touchPage(viewport, problems);
	const withKeys = await axeFindings(page);
	check(`${name}: axe-core finds no violation with the key bar shown`, withKeys.length === 0, withKeys.join('; '));
	await tap('#placard-show-text');
	const withText = await axeFindings(page);
	check(`${name}: axe-core finds no violation with the text open`, withText.length === 0, withText.join('; '));
	const panel = await rectOf(page, '#placard-text');
	check(`${name}: the text fills the screen`, panel.x === 0 && panel.y === 0 &&
		panel.width === viewport.width && panel.height === viewport.height, JSON.stringify(panel));
	const keyHit = await page.evaluate(() => {
		const key = document.querySelector('#placard-keys button').getBoundingClientRect();
		const hit = document.elementFromPoint(key.x + key.width / 2, key.y + key.height / 2);
		return document.getElementById('placard-text').contains(hit);
	});
	check(`${name}: the key bar is out of reach while the text is open`, keyHit);
	for (let i = 0; i < 40; i++) {
		const at = await page.evaluate(() => {
			const b = document.getElementById('placard-text-body');
			return b.scrollHeight - b.clientHeight - b.scrollTop;
		});
		if (at <= 1)
			break;
		await drag(200, 800, 100);
		await sleep(100);
	}
	const end = await page.evaluate(() => {
		const b = document.getElementById('placard-text-body');
		return b.scrollHeight - b.clientHeight - b.scrollTop <= 1;
	});
	const close = await rectOf(page, '#placard-text-close');
	check(`${name}: read to its end by finger, Close is in view and at least 44 x 44`, end && close.y >= 0 &&
		close.y + close.height <= viewport.height && close.width >= 44 && close.height >= 44, JSON.stringify(close));
	await tap('#placard-text-close');
	const after = await page.evaluate(() => ({open: document.getElementById('placard-text').open,
		ended: Module.placardHost.stats.ended}));
	check(`${name}: Close closes it, the presentation goes on`, !after.open && !after.ended, JSON.stringify(after));
	await tap('#placard-keys [data-key="ArrowDown"]');
	await settle(page);
	check(`${name}: the key bar works again`, (await page.evaluate(() => Module.placardHost.stats.spoken.length)) >= 2);
	check(`${name}: no page error`, problems.length === 0, problems.join('; '));
	await cdp.detach();
	await page.close();
}

// Each control of the page inside the viewport and its own to tap, on a
// narrow phone and at 200 % zoom (a 390 x 844 phone then has 195 x 422 CSS
// pixels), upright and on its side.
async function controlsFit() {
	for (const viewport of [{width: 280, height: 600}, {width: 195, height: 422}, {width: 422, height: 195}]) {
		const name = `controls at ${viewport.width} x ${viewport.height}`;
		const problems = [];
		const {page, cdp} = await touchPage(viewport, problems);
		const controls = await page.evaluate(() => [...document.querySelectorAll('#placard-side button')]
			.filter((b) => !b.hidden).map((b) => {
				const r = b.getBoundingClientRect();
				const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
				return {name: b.textContent, x: r.x, y: r.y, right: r.right, bottom: r.bottom, width: r.width,
					height: r.height, own: hit === b};
			}));
		check(`${name}: the 7 keys, Text and Full screen are all inside the viewport`, controls.length === 9 &&
			controls.every((c) => c.width >= 36 && c.height >= 36 && c.x >= 0 && c.y >= 0 &&
				c.right <= viewport.width && c.bottom <= viewport.height && c.own), JSON.stringify(controls));
		const box = await rectOf(page, '#placard-screen');
		check(`${name}: the picture is kept at 4:3`, Math.abs(box.width / box.height - 4 / 3) < 0.03, JSON.stringify(box));
		check(`${name}: no page error`, problems.length === 0, problems.join('; '));
		await cdp.detach();
		await page.close();
	}
}

// Full screen is the page with its controls; where the browser has no full
// screen for a page (an iPhone's Safari), there is no button for it.
async function fullScreenControls() {
	const problems = [];
	const page = await openPage(samplePage.url, VIEWPORT, problems);
	await settle(page);
	await page.click('#placard-full');
	const full = await page.waitForFunction(() => document.fullscreenElement?.id, {timeout: 5000})
		.then((handle) => handle.jsonValue()).catch(() => '');
	const shown = await page.evaluate(() => ['placard-show-text', 'placard-full', 'placard-screen'].map((id) => {
		const r = document.getElementById(id).getBoundingClientRect();
		return r.width > 0 && r.height > 0 && r.bottom <= innerHeight && r.right <= innerWidth;
	}));
	check('full screen: the page goes full screen with Text, Full screen and the picture shown',
		full === 'placard-main' && shown.every(Boolean), `${full} ${shown}`);
	await page.click('#placard-full');
	await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000}).catch(() => {});
	await page.close();
	const phone = await browser.newPage();
	await phone.evaluateOnNewDocument(() => {
		delete Element.prototype.requestFullscreen;
		Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});
	});
	await phone.goto(samplePage.url, {waitUntil: 'load'});
	await settle(phone);
	check('full screen: no button where the browser has no full screen for a page',
		await phone.evaluate(() => document.getElementById('placard-full').hidden));
	await phone.close();
	check('full screen: no page error', problems.length === 0, problems.join('; '));
}

// Reduced motion as the system's setting changes while the page blinks.
async function reducedMotionLive() {
	const name = 'reduced motion';
	const file = path.join(work, 'blinking.html');
	placard('build', options.picture, '--html', '-o', file, '--mode', '25', '--page',
		path.join(options.examples, 'page.txt'), '--page-colors', 'blue,yellow', '--page-blink');
	const problems = [];
	const page = await openPage(pathToFileURL(file).href, VIEWPORT, problems);
	await settle(page);
	await page.keyboard.press('Escape');
	await settle(page);
	const drawsIn = async (ms) => {
		const before = await page.evaluate(() => Module.placardHost.stats.draws);
		await sleep(ms);
		return (await page.evaluate(() => Module.placardHost.stats.draws)) - before;
	};
	const blinking = await drawsIn(1500);
	await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
	await sleep(700);
	const steady = await drawsIn(1500);
	await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'no-preference'}]);
	await sleep(300);
	const again = await drawsIn(1500);
	check(`${name}: the page blinks, stays steady once the setting asks, and blinks again after`,
		blinking >= 2 && steady === 0 && again >= 2, `${blinking} ${steady} ${again}`);
	check(`${name}: no page error`, problems.length === 0, problems.join('; '));
	await page.close();
}

// A browser without DecompressionStream (Safari before 16.4, Firefox
// before 113) inflates the WebAssembly and the Package with fflate instead.
async function withoutDecompressionStream() {
	const problems = [];
	const page = await browser.newPage();
	page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
	await page.evaluateOnNewDocument(() => {
		delete window.DecompressionStream;
	});
	await page.setViewport(VIEWPORT);
	await page.goto(samplePage.url, {waitUntil: 'load'});
	await settle(page);
	sameScreen('without DecompressionStream: the first screen all the same', await canvasImage(page),
		samplePage.reference(1));
	check('without DecompressionStream: fflate inflated them', await page.evaluate(() => !!window.placardInflater));
	check('without DecompressionStream: no page error', problems.length === 0, problems.join('; '));
	await page.close();
}

// The page's size: without a Package, and the sample's.
function pageSizes() {
	const html = fs.readFileSync(fileURLToPath(samplePage.url), 'utf8');
	const bare = html.replace(/(id="placard-package">)[^<]*/, '$1').replace(/(<pre id="placard-[a-z-]*"[^>]*>)[^<]*/g, '$1');
	check(`the page without a Package is at most 150,000 bytes`, Buffer.byteLength(bare) <= 150000, `${Buffer.byteLength(bare)}`);
	check(`the sample's page is at most 400,000 bytes`, Buffer.byteLength(html) <= 400000, `${Buffer.byteLength(html)}`);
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
	// The browser has inflated the WebAssembly and the Package by the time
	// the player's script runs: fflate's inflater, the fallback, is not run.
	check(`${f.name}: inflated by the browser alone`, await page.evaluate(() => !window.placardInflater));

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
	if (!firefox) {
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
	}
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
	// Headless Firefox here has no sound device: its AudioContext never runs.
	if (!firefox)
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
	if (!firefox) {
	await page.keyboard.press('F11');
	const full = await page.waitForFunction(() => document.fullscreenElement?.id, {timeout: 5000})
		.then((handle) => handle.jsonValue()).catch(() => '');
	await page.keyboard.press('F11');
	const windowed = await page.waitForFunction(() => document.fullscreenElement === null,
		{timeout: 5000}).then(() => true).catch(() => false);
	check(`${f.name}: F11 switches full screen on and off`, full === 'placard-main' && windowed,
		`${full} ${windowed}`);
	}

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

await axeCheck();
await keyboardOnly();
await liveRegionUpdates();
await scriptOffScrolling();
if (!firefox) {
	pageSizes();
	await textOnAPhone();
	await controlsFit();
	await fullScreenControls();
	await reducedMotionLive();
	await withoutDecompressionStream();
	for (const viewport of [{width: 390, height: 844}, {width: 844, height: 390}])
		await touchOnly(viewport);
	await damagedPackage();
	await withoutScript();
}

await browser.close();
console.log(checks.summary());
process.exit(checks.failed === 0 ? 0 : 1);
