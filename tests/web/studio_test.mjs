// The studio in Debian's chromium (or firefox-esr), headless, from file://,
// driven by puppeteer-core. Against `placard build`: a table of inputs (PNG
// pictures, whose decoding is exact, in every class of mode; text art as the
// picture; pages; reflowed, wrapped and raw documents) built in the studio
// gives the same Package byte for byte, and the same warnings. Then as an
// author uses it: a picture dropped, a document and a page typed, the window
// dragged, each of the six downloads made with its button, each verifying
// with `placard verify` and holding the Package that the preview shows; the
// Linux, Windows (under wine) and DOS (in DOSBox) announcements present, key
// by key, the screens of `placard render` of that Package (each emulator's
// part skipped, and said so, where it is missing); each kind opened again
// and downloaded unchanged as a bare Package gives that Package again.
// axe-core finds nothing at each step, and the page works at 390 x 844 with
// touch. Any page error, console error or request beyond the page fails.
// Ends with the line "N passed, N failed".
//
//   node studio_test.mjs --tool PLACARD --studio PAGE --modules NODE_MODULES --work DIR
//       [--browser firefox] [--windows no] [--dos-dump DOSDUMP.COM --dos-compare SCREEN_COMPARE]
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import {Checks, loadModules, readOptions, sleep} from './harness.mjs';

const options = readOptions('studio_test', ['tool', 'studio', 'modules', 'work']);
const {puppeteer, axeSource} = loadModules(options.modules);
const firefox = options.browser === 'firefox';
const engine = firefox ? 'firefox' : 'chromium';

const checks = new Checks();
const check = (name, ok, detail) => checks.check(name, ok, detail);

const work = options.work;
fs.rmSync(work, {recursive: true, force: true});
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads, {recursive: true});
const inWork = (name) => path.join(work, name);

function placard(...args) {
	return execFileSync(options.tool, args, {cwd: work, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

// --- The inputs. ---

// A PNG of `type` (0 grey, 2 RGB, 3 indexed, 6 RGBA with every pixel
// opaque) whose pixels `colour(x, y)` gives as [r, g, b].
function png(name, width, height, type, colour) {
	const crcTable = Array.from({length: 256}, (_, n) => {
		let c = n;
		for (let k = 0; k < 8; k++)
			c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
		return c >>> 0;
	});
	const crc = (b) => {
		let c = 0xFFFFFFFF;
		for (const v of b)
			c = crcTable[(c ^ v) & 0xFF] ^ (c >>> 8);
		return (c ^ 0xFFFFFFFF) >>> 0;
	};
	const chunk = (tag, data) => {
		const out = Buffer.alloc(12 + data.length);
		out.writeUInt32BE(data.length, 0);
		out.write(tag, 4, 'latin1');
		data.copy(out, 8);
		out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
		return out;
	};
	const palette = [];
	const channels = {0: 1, 2: 3, 3: 1, 6: 4}[type];
	const raw = Buffer.alloc((width * channels + 1) * height);
	let at = 0;
	for (let y = 0; y < height; y++) {
		raw[at++] = 0;
		for (let x = 0; x < width; x++) {
			const [r, g, b] = colour(x, y);
			if (type === 0) {
				raw[at++] = r;
			} else if (type === 3) {
				let i = palette.findIndex((p) => p[0] === r && p[1] === g && p[2] === b);
				if (i < 0)
					i = palette.push([r, g, b]) - 1;
				raw[at++] = i;
			} else {
				raw[at++] = r;
				raw[at++] = g;
				raw[at++] = b;
				if (type === 6)
					raw[at++] = 255;
			}
		}
	}
	const header = Buffer.alloc(13);
	header.writeUInt32BE(width, 0);
	header.writeUInt32BE(height, 4);
	header[8] = 8;
	header[9] = type;
	const parts = [Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header)];
	if (type === 3)
		parts.push(chunk('PLTE', Buffer.from(palette.flat())));
	parts.push(chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)));
	fs.writeFileSync(inWork(name), Buffer.concat(parts));
	return inWork(name);
}

const gradient = (x, y) => [(x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255];
const photo = (x, y) => [128 + Math.round(127 * Math.sin(x / 23)), 128 + Math.round(127 * Math.cos(y / 17)),
	(x * y) & 255];
const bands = (x, y) => [[0, 0, 0], [255, 255, 255], [255, 0, 0], [0, 0, 170]][((x >> 4) + (y >> 4)) & 3];
png('rgb.png', 640, 480, 2, photo);
png('large.png', 1000, 700, 2, gradient);
png('opaque.png', 320, 200, 6, gradient);
png('grey.png', 300, 180, 0, (x, y) => [(x + y) & 255]);
png('indexed.png', 200, 150, 3, bands);
png('tall.png', 240, 600, 2, photo);
fs.writeFileSync(inWork('art.ans'), Buffer.concat([
	Buffer.from('\x1b[0;1;33;44m PLACARD \x1b[0m\r\n\x1b[31m'),
	Buffer.from([0xB0, 0xB1, 0xB2, 0xDB, 0xDB, 0xB2, 0xB1, 0xB0]),
	Buffer.from('\x1b[0m  studio art\r\n')]));
const paragraph = 'The studio makes announcements in a browser with nothing installed, ' +
	'and this paragraph is long enough to be reflowed into the window by the tool itself. ';
fs.writeFileSync(inWork('document.txt'), `Release notes\n\n${paragraph.repeat(3)}\n\n  * a list item\n  * another\n`);
fs.writeFileSync(inWork('raw.txt'), Buffer.concat([Buffer.from('Raw code page 437: '),
	Buffer.from([0xC9, 0xCD, 0xCD, 0xBB, 0x0D, 0x0A, 0xC8, 0xCD, 0xCD, 0xBC]),
	Buffer.from('\r\n\tA tab, and a line wider than the window of any mode at all, which only wraps. '.repeat(2))]));
fs.writeFileSync(inWork('latin1.txt'), Buffer.from('Caf\xe9 cr\xe8me br\xfbl\xe9e, na\xefve fa\xe7ade.\n', 'latin1'));
fs.writeFileSync(inWork('accents.txt'), 'Cafe\u0301 r\u030cez, \u0159\u00ed\u0151 and \u00c5ngstr\u00f6m.\n');
fs.writeFileSync(inWork('page.txt'), 'Thanks for watching.\r\n\r\n' + 'x'.repeat(80) + '\r\nThe end.\r\n');

// The table: the picture, the texts and the options of `placard build`.
const CASES = [
	{name: 'the default mode with a reflowed document and a page', image: 'rgb.png',
		document: 'document.txt', page: 'page.txt', options: {}},
	{name: 'EGA 16 colours, fitted, paragraphs kept apart', image: 'large.png', document: 'document.txt',
		options: {mode: '13', fit: true, 'no-reflow': true}},
	{name: 'VGA 256 colours, a framed window with a band and colours, raw lines', image: 'opaque.png',
		document: 'raw.txt', options: {mode: '13h', window: '8,8,311,120', framed: true, 'help-band': 'bottom',
			'window-color': '#204080', 'text-color': 'yellow', 'no-wrap': true, 'keep-tabs': true}},
	{name: 'CGA 4 colours, cropped, ordered dither, page colours and blink', image: 'grey.png',
		page: 'page.txt', options: {mode: '4', crop: true, dither: 'ordered', 'page-colors': '1,14',
			'page-blink': true, 'keep-line-ends': true}},
	{name: 'two colours, an indexed PNG placed top left on white', image: 'indexed.png',
		document: 'document.txt', options: {mode: '6', fit: true, 'no-upscale': true, position: 'top-left',
			background: 'white'}},
	{name: 'VGA 16 colours, fitted on a background', image: 'tall.png', options: {mode: '18', fit: true,
		background: '#336699'}},
	{name: 'a 320 x 240 mode of its own palette, no dither', image: 'rgb.png', document: 'raw.txt',
		options: {mode: '22', crop: true, dither: 'none', encoding: 'cp437'}},
	{name: 'EGA 640 x 350, fitted, the window with a band on top', image: 'large.png', document: 'document.txt',
		options: {mode: '16', fit: true, 'help-band': 'top', framed: true}},
	{name: 'a Latin-1 document read by its name', image: 'rgb.png', document: 'latin1.txt',
		options: {encoding: 'latin1'}},
	{name: 'a Latin-1 document found out, a page of decomposed accents', image: 'rgb.png', document: 'latin1.txt',
		page: 'accents.txt', options: {}},
	{name: 'decomposed accents and letters that code page 437 lacks', image: 'rgb.png', document: 'accents.txt',
		options: {mode: '19', fit: true}},
	{name: 'text art as the picture, in its own mode', image: 'art.ans', document: 'document.txt',
		page: 'page.txt', options: {}},
	{name: 'text art scaled into mode 19', image: 'art.ans', options: {mode: '19', fit: true}},
];

function cliArgs(o) {
	const args = [];
	for (const [key, value] of Object.entries(o))
		args.push(...(value === true ? [`--${key}`] : [`--${key}`, String(value)]));
	return args;
}

// placard studio writes the very page that the build made.
{
	const written = inWork('placard-studio.html');
	placard('studio', '-o', written);
	check('placard studio -o writes the page of the build', fs.readFileSync(written).equals(fs.readFileSync(options.studio)));
	const size = fs.statSync(written).size;
	console.log(`(the studio's page with every player: ${size} bytes)`);
	check('the studio\'s page is no larger than 2 MB', size <= 2 * 1024 * 1024, `${size} bytes`);
}

// --- The browser. ---

const args = [`--user-data-dir=${path.join(work, 'profile')}`];
if (process.getuid && process.getuid() === 0)
	args.push('--no-sandbox');
// Firefox's WebDriver BiDi has no touch emulation of a page (puppeteer's
// setViewport asks for it, and Firefox answers "unknown command"): its
// phone is a browser of its own whose preferences give it a touch screen
// and a coarse pointer without hover.
const firefoxPhone = {'dom.w3c_touch_events.enabled': 1, 'dom.maxtouchpoints.testing.value': 5,
	'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1};
const launch = (phone = false) => firefox ?
	puppeteer.launch({browser: 'firefox', executablePath: process.env.PLACARD_FIREFOX, headless: true,
		timeout: 60000, extraPrefsFirefox: Object.assign({'browser.download.dir': downloads,
			'browser.download.folderList': 2, 'browser.download.useDownloadDir': true,
			'browser.download.always_ask_before_handling_new_types': false}, phone ? firefoxPhone : {})}) :
	puppeteer.launch({executablePath: process.env.PLACARD_CHROMIUM || '/usr/bin/chromium',
		headless: true, args, timeout: 60000});
let browser;
try {
	browser = await launch();
} catch (e) {
	console.log(`skipped: ${engine} cannot start here: ${String(e.message).split('\n')[0]}`);
	process.exit(77);
}

const problems = [];
async function openStudio(viewport = {width: 1280, height: 900}, on = browser) {
	const page = await on.newPage();
	await page.setViewport(viewport);
	page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
	page.on('console', (m) => {
		if (m.type() === 'error')
			problems.push(`console error: ${m.text()}`);
	});
	page.on('request', (r) => {
		if (!/^(file|blob|data|about):/.test(r.url()))
			problems.push(`request: ${r.url()}`);
	});
	if (!firefox) {
		const session = await page.createCDPSession();
		await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
	}
	await page.goto(pathToFileURL(options.studio).href);
	await page.evaluate(() => window.placardStudio.ready);
	return page;
}

async function axe(page, step) {
	await page.evaluate(axeSource);
	const violations = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
		(v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
	check(`${engine}: axe-core finds no violation ${step}`, violations.length === 0, violations.join('; '));
}

async function upload(page, selector, file) {
	const input = await page.$(selector);
	await input.uploadFile(inWork(file));
}

async function waitForPreview(page, count) {
	await page.waitForFunction((n) => Number(document.body.dataset.previews || 0) >= n, {timeout: 20000}, count);
}

const previews = (page) => page.evaluate(() => Number(document.body.dataset.previews || 0));
const packageOf = async (page, o) => page.evaluate((opts) => {
	const a = window.placardStudio.build('package', Object.assign(window.placardStudio.options(), opts));
	return {ok: a.ok, error: a.error, warnings: a.warnings || [], package: a.ok ? Array.from(a.package) : []};
}, o);

// --- The table against placard build. ---

{
	const page = await openStudio();
	const started = Date.now();
	for (const c of CASES) {
		await page.evaluate(() => {
			document.getElementById('document').value = '';
			document.getElementById('page').value = '';
		});
		await upload(page, '#picture-file', c.image);
		if (c.document)
			await upload(page, '#document-file', c.document);
		if (c.page)
			await upload(page, '#page-file', c.page);
		await page.waitForFunction((name) => document.getElementById('picture-name').textContent.startsWith(name),
			{timeout: 10000}, c.image);
		// The texts' files are read as they come: the build waits for them.
		await page.waitForFunction((wanted) => wanted.every((id) => document.getElementById(id).value !== ''),
			{timeout: 10000}, [c.document && 'document', c.page && 'page'].filter(Boolean));
		const o = Object.assign({}, c.options);
		const studio = await packageOf(page, o);
		const expected = inWork(`expected-${CASES.indexOf(c)}.pkg`);
		const cli = [c.image, '--package-only', '--force', '-o', expected, ...cliArgs(o)];
		if (c.image.endsWith('.ans'))
			cli.push('--art');
		if (c.document)
			cli.push('--document', c.document);
		if (c.page)
			cli.push('--page', c.page);
		const run = spawnSync(options.tool, ['build', ...cli], {cwd: work, encoding: 'utf8'});
		if (!check(`${engine}: placard build ${c.image} ${cliArgs(o).join(' ')}`, run.status === 0, run.stderr))
			continue;
		const tool = fs.readFileSync(expected);
		const toolWarnings = run.stderr.split('\n').filter((l) => l.startsWith('placard: warning: '))
			.map((l) => l.slice('placard: warning: '.length));
		const same = studio.ok && Buffer.from(studio.package).equals(tool);
		check(`${engine}: the same Package as placard build: ${c.name}`, same,
			studio.ok ? `${studio.package.length} bytes against ${tool.length}` : studio.error);
		check(`${engine}: the same warnings as placard build: ${c.name}`,
			JSON.stringify(studio.warnings) === JSON.stringify(toolWarnings),
			`${JSON.stringify(studio.warnings)} against ${JSON.stringify(toolWarnings)}`);
	}
	console.log(`(the table took ${Date.now() - started} ms)`);
	await page.close();
}


// --- As an author: drop, type, drag, download; each download verifies. ---

// A file dropped on `selector` as the browser gives one from the desktop.
async function drop(page, selector, file) {
	const bytes = Array.from(fs.readFileSync(inWork(file)));
	await page.evaluate((sel, name, data) => {
		const transfer = new DataTransfer();
		transfer.items.add(new File([new Uint8Array(data)], name));
		const target = document.querySelector(sel);
		for (const type of ['dragenter', 'dragover', 'drop'])
			target.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: transfer}));
	}, selector, file, bytes);
}

async function waitForFile(name) {
	const file = path.join(downloads, name);
	for (let i = 0; i < 100; i++) {
		if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload') && fs.statSync(file).size > 0) {
			await sleep(100);
			return fs.readFileSync(file);
		}
		await sleep(100);
	}
	return null;
}

// The Package inside a downloaded file: behind a player, in a web page, or
// the file itself.
function packageIn(file) {
	const info = JSON.parse(placard('info', '--json', file));
	const bytes = fs.readFileSync(file);
	if (info.kind === 'web page' || bytes.subarray(0, 15).toString().toLowerCase().startsWith('<!doctype html')) {
		// The Package in base64, raw deflate as the page carries it.
		const m = /id="placard-package">([^<]*)</.exec(bytes.toString('latin1'));
		return zlib.inflateRawSync(Buffer.from(m[1], 'base64'));
	}
	return bytes.subarray(info.packageOffset || 0, (info.packageOffset || 0) + info.packageSize);
}

// The keys that every player is given: a line down, the page, the end.
const KEYS = ['Down', 'Esc', 'Space'];
fs.writeFileSync(inWork('keys.script'), KEYS.map((key) => `+300 key ${key}\n`).join(''));

// The snapshots in `dir` of the work folder as [name, bytes], in order.
const snapshotsIn = (dir) => fs.readdirSync(inWork(dir)).sort()
	.map((name) => [name, fs.readFileSync(path.join(inWork(dir), name))]);
// The names of the snapshots that `got` lacks, adds or holds otherwise than `want`.
function differing(got, want) {
	const [shown, wanted] = [new Map(got), new Map(want)];
	return [...new Set([...shown.keys(), ...wanted.keys()])].sort()
		.filter((name) => !shown.has(name) || !wanted.has(name) || !shown.get(name).equals(wanted.get(name)));
}
const sameScreens = (got, want) => differing(got, want).length === 0;

// The headless display's snapshots of an announcement or a Package, with the keys.
function render(file, dir) {
	placard('render', file, '--input', 'keys.script', '--snapshots', inWork(dir));
	return snapshotsIn(dir);
}

const installed = (...programs) => programs.find((p) =>
	spawnSync('sh', ['-c', 'command -v "$0"', p], {stdio: 'ignore'}).status === 0);

// The environment of a player run here: none of the player's settings of
// the caller, and no X server (the headless display needs none).
function playerEnvironment(settings) {
	const env = Object.assign({}, process.env);
	for (const name of Object.keys(env)) {
		if (name.startsWith('PLACARD_') || name === 'DISPLAY' || name === 'WAYLAND_DISPLAY')
			delete env[name];
	}
	return Object.assign(env, settings);
}

// Runs a program to its end, its output in the work folder's LOG (so that
// what it leaves running, as wine its server, holds no pipe of ours).
function runLogged(log, program, programArgs, env, cwd = work) {
	const fd = fs.openSync(inWork(log), 'w');
	try {
		return spawnSync(program, programArgs, {cwd, env, stdio: ['ignore', fd, fd], timeout: 120000});
	} finally {
		fs.closeSync(fd);
	}
}
const logOf = (log) => fs.readFileSync(inWork(log), 'utf8').trim().split('\n').slice(-3).join(' / ');

// The Windows announcement under wine, on the headless display, with the
// keys: the same snapshots as `want`. Skipped (false) where wine is
// missing or cannot make a prefix here; the prefix (some 700 MB) is made
// in the work folder and removed afterwards.
function presentUnderWine(exe, dir, want) {
	const wine = installed('wine64', 'wine');
	if (!wine) {
		console.log('(skipped: wine is not installed: the Windows download is not presented)');
		return false;
	}
	const env = playerEnvironment({WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=',
		WINEPREFIX: inWork('wine-prefix')});
	try {
		const boot = runLogged('wineboot.log', wine, ['wineboot', '-i'], env);
		if (!check(`${engine}: wine makes its prefix within 120 s`, !boot.error, logOf('wineboot.log')))
			return true;
		if (boot.status !== 0) {
			console.log(`(skipped: wine cannot make a prefix here: ${logOf('wineboot.log')})`);
			return false;
		}
		fs.mkdirSync(inWork(dir));
		const run = runLogged('wine.log', wine, [exe], Object.assign({PLACARD_DISPLAY: 'headless',
			PLACARD_INPUT: 'keys.script', PLACARD_SNAPSHOTS: dir}, env));
		const shown = snapshotsIn(dir);
		check(`${engine}: the Windows download presents the Package's screens under wine`,
			run.status === 0 && sameScreens(shown, want), `status ${run.status}, [${differing(shown, want)}] ` +
			`differ: ${logOf('wine.log')}`);
		return true;
	} finally {
		runLogged('wineserver.log', 'sh', ['-c', 'wineserver -k'], env);
		fs.rmSync(env.WINEPREFIX, {recursive: true, force: true});
	}
}

// The DOS announcement in DOSBox with no display: the resident helper
// DOSDUMP.COM plays the keys and dumps the screen at each wait for a key
// and at the exit, and each dump shows what the snapshot of the same
// place in the folder `wantDir` shows. Skipped (false) where DOSBox or
// the helper is missing.
function presentInDosbox(exe, wantDir) {
	if (!installed('dosbox')) {
		console.log('(skipped: dosbox is not installed: the DOS download is not presented)');
		return false;
	}
	if (!options['dos-dump'] || !options['dos-compare']) {
		console.log('(skipped: this build has no DOS screen dumper (nasm): the DOS download is not presented)');
		return false;
	}
	const folder = inWork('dos');
	fs.mkdirSync(folder);
	fs.copyFileSync(exe, path.join(folder, 'RELEASE.EXE'));
	fs.copyFileSync(options['dos-dump'], path.join(folder, 'DOSDUMP.COM'));
	// Each key as the word int 16h gives: the scan code high, the character low.
	const words = {Down: 0x5000, Esc: 0x011B, Space: 0x3920};
	const keys = Buffer.alloc(2 * KEYS.length);
	KEYS.forEach((key, i) => keys.writeUInt16LE(words[key], 2 * i));
	fs.writeFileSync(path.join(folder, 'KEYS.BIN'), keys);
	const conf = fs.readFileSync(new URL('../support/dosbox-dump.conf', import.meta.url), 'utf8');
	fs.writeFileSync(inWork('dosbox.conf'), conf.replaceAll('@MACHINE@', 'svga_s3')
		.replaceAll('@FOLDER@', folder).replaceAll('@PROGRAM@', 'RELEASE.EXE'));
	const run = runLogged('dosbox.log', 'dosbox', ['-conf', inWork('dosbox.conf'), '-exit'],
		playerEnvironment({SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}));
	if (!check(`${engine}: DOSBox presents the DOS download to its end`, run.status === 0, logOf('dosbox.log')))
		return true;
	const dumps = fs.readdirSync(folder).filter((n) => /^D\d{3}\.BIN$/.test(n)).sort();
	const screens = fs.readdirSync(inWork(wantDir)).filter((name) => name.endsWith('.screen')).sort();
	const differences = [];
	if (dumps.length !== screens.length)
		differences.push(`${dumps.length} DOS screens, ${screens.length} snapshots`);
	dumps.slice(0, screens.length).forEach((dump, i) => {
		const snapshot = path.join(inWork(wantDir), screens[i]);
		const compared = spawnSync(options['dos-compare'], [path.join(folder, dump), snapshot,
			path.join(folder, `${dump.slice(0, 4)}.ppm`)], {encoding: 'utf8'});
		const [event, ...rest] = compared.stdout.split('\n');
		const wanted = i === screens.length - 1 ? 'exit 0' : 'wait';
		if (event !== wanted)
			differences.push(`screen ${i + 1} is '${event}', not '${wanted}'`);
		else if (compared.status !== 0)
			differences.push(`screen ${i + 1} differs: ${rest.slice(0, 2).join(' ')}`);
	});
	check(`${engine}: the DOS download presents the Package's screens in DOSBox`, differences.length === 0,
		differences.join('; '));
	return true;
}

// A build without the Windows player (--windows no) offers no Windows download.
const KINDS = [
	['html', 'release.html'], ['linux', 'release'], ['windows', 'release.exe'], ['dos', 'release.exe'],
	['package', 'release.pkg'], ['zip', 'release.zip'],
].filter(([kind]) => kind !== 'windows' || options.windows !== 'no');
{
	const page = await openStudio();
	await axe(page, 'at the start');
	await drop(page, '#picture-drop', 'rgb.png');
	await page.waitForFunction(() => document.getElementById('picture-name').textContent.startsWith('rgb.png'));
	await page.click('#document');
	await page.keyboard.type('Release notes\n\nTyped into the studio, and reflowed by the tool.');
	await page.click('#page');
	await page.keyboard.type('The end, typed.');
	// The preview follows the text: a word typed shows within the delay.
	await sleep(1000);
	const before = await previews(page);
	const typed = Date.now();
	await page.click('#document');
	await page.keyboard.type('!');
	await waitForPreview(page, before + 1);
	console.log(`(a keystroke to its preview: ${Date.now() - typed} ms)`);
	// The preview's page, once loaded, leaves the keys with the text.
	await sleep(500);
	const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
	check(`${engine}: the preview leaves the focus in the text being typed`, focused === 'document', String(focused));
	// The window dragged 40 pixels of the screen to the right (as far as
	// the screen lets it: 3) and 20 up.
	await page.$eval('#placer', (e) => e.scrollIntoView({block: 'center'}));
	const box = await (await page.$('#placer')).boundingBox();
	const scale = box.width / 640;
	const [x, y] = [box.x + 320 * scale, box.y + 350 * scale];
	await page.mouse.move(x, y);
	await page.mouse.down();
	await page.mouse.move(x + 20 * scale, y - 10 * scale, {steps: 4});
	await page.mouse.move(x + 40 * scale, y - 20 * scale, {steps: 4});
	await page.mouse.up();
	const rect = await page.evaluate(() => window.placardStudio.options().window);
	const [left, top, right, bottom] = String(rect).split(',').map(Number);
	check(`${engine}: dragging the window moves it by as much`, left === 7 && right === 639 &&
		Math.abs(top - 207) <= 1 && bottom - top === 243, String(rect));
	// From the keyboard: the picture focused, Up moves the window 8 pixels,
	// Shift+Left narrows it by 8.
	await page.focus('#placer');
	await page.keyboard.press('ArrowUp');
	await page.keyboard.down('Shift');
	await page.keyboard.press('ArrowLeft');
	await page.keyboard.up('Shift');
	// A browser driven from outside may hand over the last key after press()
	// returns: the rectangle is read until it settles, for 2 s at most.
	const keyedRect = [left, top - 8, right - 8, bottom - 8].join(',');
	let keyed = '';
	for (const until = Date.now() + 2000; Date.now() < until; await sleep(50)) {
		keyed = String(await page.evaluate(() => window.placardStudio.options().window));
		if (keyed === keyedRect)
			break;
	}
	check(`${engine}: the arrow keys move and size the window`, keyed === keyedRect, `${keyed}, not ${keyedRect}`);
	// Every control is reached with Tab: none is left out of the order.
	const unreachable = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea, button, canvas')]
		.filter((e) => !e.disabled && e.tabIndex < 0 && !e.classList.contains('file-input')).map((e) => e.id));
	check(`${engine}: every control takes the keyboard's focus`, unreachable.length === 0, unreachable.join(', '));
	await page.evaluate(() => { document.getElementById('name').value = 'release'; });
	await waitForPreview(page, before + 2);
	await axe(page, 'with a picture, texts and a preview');
	const expected = Buffer.from((await packageOf(page, {})).package);
	const got = {};
	for (const [kind, name] of KINDS) {
		if (!firefox && kind === 'dos')
			fs.rmSync(path.join(downloads, 'release.exe'), {force: true});
		fs.rmSync(path.join(downloads, name), {force: true});
		await page.click(`#downloads button[data-kind="${kind}"]`);
		const bytes = await waitForFile(name);
		if (!check(`${engine}: the ${kind} download arrives as ${name}`, bytes !== null))
			continue;
		const kept = inWork(`download-${kind}-${name}`);
		fs.writeFileSync(kept, bytes);
		got[kind] = kept;
		if (kind === 'zip') {
			const folder = inWork('from');
			fs.rmSync(folder, {recursive: true, force: true});
			fs.mkdirSync(folder);
			execFileSync('unzip', ['-q', kept, '-d', folder]);
			const rebuilt = inWork('rebuilt.pkg');
			placard('build', '--from', folder, '--package-only', '--force', '-o', rebuilt);
			check(`${engine}: build --from the zip gives the same Package`, fs.readFileSync(rebuilt).equals(expected));
			continue;
		}
		const verify = spawnSync(options.tool, ['verify', kept], {cwd: work, encoding: 'utf8'});
		check(`${engine}: placard verify passes the ${kind} download`, kind === 'package' ?
			verify.status === 0 || /bare Package/.test(verify.stdout + verify.stderr) : verify.status === 0,
		verify.stdout + verify.stderr);
		check(`${engine}: the ${kind} download holds the Package of the preview`, packageIn(kept).equals(expected));
		if (kind === 'html') {
			const page = inWork('placard-html.html');
			fs.writeFileSync(inWork('preview.pkg'), expected);
			placard('html', 'preview.pkg', '--title', 'release', '--force', '-o', page);
			check(`${engine}: the web page download is the page placard html makes`, fs.readFileSync(page).equals(bytes));
		}
	}
	// Each announcement presents, with the same keys, the screens that its
	// bare Package presents on the headless display (placard render).
	if (got.package) {
		const want = render(got.package, 'package-screens');
		check(`${engine}: the Package presents its screens`, want.length > 0);
		if (got.linux) {
			fs.chmodSync(got.linux, 0o755);
			check(`${engine}: the Linux download presents the Package's screens`,
				sameScreens(render(got.linux, 'linux-screens'), want));
		}
		const timed = (what, present) => {
			const started = Date.now();
			if (present())
				console.log(`(${what}: ${Date.now() - started} ms)`);
		};
		if (got.windows)
			timed('the Windows download under wine, its prefix made', () =>
				presentUnderWine(got.windows, 'windows-screens', want));
		if (got.dos)
			timed('the DOS download in DOSBox', () => presentInDosbox(got.dos, 'package-screens'));
	}
	await page.close();

	// Each kind opened again and downloaded unchanged: the same Package.
	for (const [kind, file] of Object.entries(got)) {
		if (kind === 'zip')
			continue;
		const again = await openStudio();
		await upload(again, '#open-file', path.basename(file));
		await again.waitForFunction(() => /opened|placard:/.test(document.getElementById('open-name').textContent),
			{timeout: 10000});
		const reopened = await packageOf(again, {});
		check(`${engine}: the ${kind} announcement opened and downloaded unchanged gives the same Package`,
			reopened.ok && Buffer.from(reopened.package).equals(expected), reopened.error || '');
		await again.close();
	}
}

// --- On a phone: 390 x 844, touch, a file picker. ---

{
	const phone = firefox ? await launch(true) : browser;
	const page = await openStudio({width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2},
		phone);
	const screen = await page.evaluate(() => [window.innerWidth, window.innerHeight, navigator.maxTouchPoints > 0,
		matchMedia('(pointer: coarse)').matches].join(' '));
	check(`${engine}: the page sees a touch screen of 390 x 844`, screen === '390 844 true true', screen);
	const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
	check(`${engine}: at 390 x 844 nothing is wider than the screen`, overflow <= 0, `${overflow} pixels beyond`);
	const picker = await page.$('label[for="picture-file"]');
	const pickerBox = await picker.boundingBox();
	check(`${engine}: the picture's file picker is there to tap, 44 pixels high`, pickerBox && pickerBox.height >= 44);
	await upload(page, '#picture-file', 'rgb.png');
	await page.waitForFunction(() => document.getElementById('picture-name').textContent.startsWith('rgb.png'));
	await page.tap('#document');
	// The tap may be handed over after tap() returns: the focus is awaited.
	const tapped = await page.waitForFunction(() => document.activeElement.id === 'document', {timeout: 2000})
		.then(() => 'document', async () => page.evaluate(() => `${document.activeElement.tagName}#${document.activeElement.id}`));
	check(`${engine}: a tap gives the document the focus`, tapped === 'document', tapped);
	await page.keyboard.type('On a phone.');
	const typed = await page.$eval('#document', (e) => e.value);
	check(`${engine}: the keys go to the tapped document`, typed === 'On a phone.', JSON.stringify(typed));
	await waitForPreview(page, 1);
	await page.$eval('#placer', (e) => e.scrollIntoView({block: 'center'}));
	const placer = await (await page.$('#placer')).boundingBox();
	await page.touchscreen.touchStart(placer.x + placer.width / 2, placer.y + placer.height * 0.7);
	await page.touchscreen.touchMove(placer.x + placer.width / 2, placer.y + placer.height * 0.6);
	await page.touchscreen.touchEnd();
	const rect = await page.evaluate(() => window.placardStudio.options().window);
	check(`${engine}: a finger moves the window`, rect && rect.split(',')[1] < 227, String(rect));
	await axe(page, 'at 390 x 844');
	await page.screenshot({path: inWork('phone.png'), fullPage: false});
	await page.close();
	if (phone !== browser)
		await phone.close();
}

// A photo as a camera makes one, 4000 x 3000 JPEG (the browser's own
// encoder makes it), fitted: its time to the first preview is said.
{
	const page = await openStudio();
	await page.select('#placement', 'fit');
	const before = await previews(page);
	const ms = await page.evaluate(async () => {
		const canvas = document.createElement('canvas');
		canvas.width = 4000;
		canvas.height = 3000;
		const c = canvas.getContext('2d');
		const g = c.createLinearGradient(0, 0, 4000, 3000);
		g.addColorStop(0, '#203060');
		g.addColorStop(1, '#f0c040');
		c.fillStyle = g;
		c.fillRect(0, 0, 4000, 3000);
		for (let i = 0; i < 400; i++) {
			c.fillStyle = `hsl(${i * 37 % 360} 70% 50%)`;
			c.fillRect((i * 997) % 4000, (i * 631) % 3000, 120, 90);
		}
		const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.9));
		const started = performance.now();
		const n = Number(document.body.dataset.previews || 0);
		await window.placardStudio.givePicture(new File([blob], 'camera.jpg', {type: 'image/jpeg'}));
		while (Number(document.body.dataset.previews || 0) === n)
			await new Promise((resolve) => setTimeout(resolve, 10));
		return Math.round(performance.now() - started);
	});
	check(`${engine}: a 4000 x 3000 JPEG comes to a preview`, (await previews(page)) > before);
	console.log(`(a 4000 x 3000 JPEG to its first preview: ${ms} ms)`);
	await page.close();
}

check(`${engine}: no page error, console error or request beyond the page`, problems.length === 0,
	problems.join('; '));

console.log(checks.summary());
await browser.close();
process.exit(checks.failed || problems.length ? 1 : 0);
