// The measurements of bench/web_page.sh, in one run of headless chromium:
//
//   node web_page_bench.mjs WORK NODE_MODULES PLACARD
//
// WORK holds page.html (the sample's page), shots/0001.png (its first
// screen as the headless display saves it) and blinking.html (the sample's
// picture and page, the page blinking).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

const [work, modules, tool] = process.argv.slice(2);
const blinkingPath = path.join(work, 'blinking.html');
const puppeteer = createRequire(path.join(modules, 'index.js'))('puppeteer-core');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const RUNS = 15;
let broken = false;

// The page without its Package: the template that the tool carries, filled
// with an empty Package and no texts; and the sample's page.
const PAGE_LIMIT = 150000;
const SAMPLE_LIMIT = 400000;
const pagePath = path.join(work, 'page.html');
const page = fs.readFileSync(pagePath, 'utf8');
const bare = page.replace(/(id="placard-package">)[^<]*/, '$1').replace(/(<pre id="placard-[a-z-]*"[^>]*>)[^<]*/g, '$1');
const bareBytes = Buffer.byteLength(bare);
const pageBytes = Buffer.byteLength(page);
const gzipped = zlib.gzipSync(bare, {level: 9}).length;
console.log(`web page without a Package: ${bareBytes} bytes (limit ${PAGE_LIMIT}), ${gzipped} bytes gzip`);
console.log(`web page of the sample: ${pageBytes} bytes (limit ${SAMPLE_LIMIT})`);
if (bareBytes > PAGE_LIMIT || pageBytes > SAMPLE_LIMIT) {
	console.log('error: the web page is over its size limits');
	broken = true;
}

// The baseline: a page of the same size that only draws the PNG of the same
// screen into a canvas.
const png = fs.readFileSync(path.join(work, 'shots', '0001.png')).toString('base64');
let baseline = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>PNG</title></head>
<body style="margin:0;background:#000"><canvas id="c"></canvas><script>
const image = new Image();
image.onload = () => {
	const canvas = document.getElementById('c');
	canvas.width = image.width;
	canvas.height = image.height;
	requestAnimationFrame(() => {
		canvas.getContext('2d').drawImage(image, 0, 0);
		window.drawnAt = performance.now();
	});
};
image.src = 'data:image/png;base64,${png}';
</script><!--`;
const filler = page.length - baseline.length - 4;
baseline += 'x'.repeat(Math.max(0, filler)) + '--></body></html>\n';
const baselinePath = path.join(work, 'baseline.html');
fs.writeFileSync(baselinePath, baseline);

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
	'--disable-component-update', '--disable-sync', '--mute-audio',
	`--user-data-dir=${path.join(work, 'profile')}`];
// (A second browser below takes a profile of its own.)
if (process.getuid && process.getuid() === 0)
	args.push('--no-sandbox');
let browser;
try {
	browser = await puppeteer.launch({executablePath: process.env.PLACARD_CHROMIUM, headless: true, args});
} catch (e) {
	console.log(`SKIP: chromium cannot start: ${String(e.message).split('\n')[0]}`);
	process.exit(77);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function timeToFrame(url, ready, phases) {
	const tab = await browser.newPage();
	await tab.setViewport({width: 640, height: 512});
	await tab.goto(url, {waitUntil: 'load'});
	await tab.waitForFunction(ready, {timeout: 20000});
	const at = await tab.evaluate(ready);
	if (phases)
		phases.push(await tab.evaluate(() => {
			const s = Module.placardHost.stats;
			const parse = performance.getEntriesByType('navigation')[0];
			return {parsed: parse ? parse.domInteractive : 0, runtime: s.runtimeAt || 0,
				decoded: s.decodedAt || 0, picture: s.firstPictureAt || 0, shown: s.settledAt};
		}));
	await tab.close();
	return at;
}

const ours = [];
const theirs = [];
const phases = [];
for (let i = 0; i < RUNS; i++) {
	ours.push(await timeToFrame(pathToFileURL(pagePath).href,
		() => Module.placardHost.stats.settledAt || 0, phases));
	theirs.push(await timeToFrame(pathToFileURL(baselinePath).href, () => window.drawnAt || 0));
}
const oursMs = median(ours);
const theirsMs = median(theirs);
console.log(`load to first complete frame: ${oursMs.toFixed(1)} ms; a page of the same size ` +
	`drawing a PNG: ${theirsMs.toFixed(1)} ms (medians of ${RUNS})`);
const firstRatio = oursMs / theirsMs;
console.log(`web first frame / PNG page ratio: ${firstRatio.toFixed(2)} (goal: 1.5 at most)`);
// Where the time goes (medians, ms from the start of loading): the page
// parsed, the WebAssembly compiled and ready, the Package decoded from
// base64, the first picture decoded and handed over, and shown.
const at = (key) => median(phases.map((p) => p[key])).toFixed(1);
console.log(`web page phases: parsed ${at('parsed')}, runtime ready ${at('runtime')}, ` +
	`Package decoded ${at('decoded')}, first picture ${at('picture')}, shown ${at('shown')} ms`);

// The rest in a browser of its own, whose processes the many pages before
// have not worn: the CPU measurements below take them all in.
await browser.close();
browser = await puppeteer.launch({executablePath: process.env.PLACARD_CHROMIUM, headless: true, args});

// Waiting for a key: the canvas is not drawn again, and the script sleeps.
const tab = await browser.newPage();
await tab.setViewport({width: 640, height: 512});
await tab.goto(pathToFileURL(pagePath).href, {waitUntil: 'load'});
await tab.waitForFunction(() => Module.placardHost.stats.settledAt > 0, {timeout: 20000});
await sleep(500);
const before = await tab.evaluate(() => Module.placardHost.stats.draws);
const metricsBefore = await tab.metrics();
await sleep(5000);
const after = await tab.evaluate(() => Module.placardHost.stats.draws);
const metricsAfter = await tab.metrics();
const scriptMs = (metricsAfter.ScriptDuration - metricsBefore.ScriptDuration) * 1000;
const taskMs = (metricsAfter.TaskDuration - metricsBefore.TaskDuration) * 1000;
console.log(`canvas draws over 5 s of waiting for a key: ${after - before}`);
console.log(`script time over those 5 s: ${scriptMs.toFixed(1)} ms, all tasks ${taskMs.toFixed(1)} ms ` +
	`(${(taskMs / 50).toFixed(2)} % of one core)`);
if (after !== before) {
	console.log('error: the canvas was drawn while the page waited');
	broken = true;
}

// The CPU of all the browser's processes (the first field of each thread's
// schedstat, summed over the process tree of the browser) over 10 s, as a
// share of one core: first while the sample's page waits for a key in the
// document window (nothing blinks: the floor of the browser with the page
// open), then on a blinking text page, then for a plain canvas that swaps
// two pictures at the same rate (what the browser's making of a frame costs
// at that rate, whatever draws it).
function cpuNs(pid) {
	let sum = 0;
	for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
		try {
			sum += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
		} catch (e) {
		}
	}
	return sum;
}
function browserTree(root) {
	const all = fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name));
	const parents = new Map();
	for (const pid of all) {
		try {
			const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
			parents.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
		} catch (e) {
		}
	}
	const tree = new Set([String(root)]);
	for (let grew = true; grew;) {
		grew = false;
		for (const [pid, parent] of parents)
			if (!tree.has(pid) && tree.has(parent)) {
				tree.add(pid);
				grew = true;
			}
	}
	return [...tree];
}
const treeCpu = (pids) => pids.reduce((sum, pid) => {
	try {
		return sum + cpuNs(pid);
	} catch (e) {
		return sum;
	}
}, 0);
async function cpuShare(seconds) {
	const pids = browserTree(browser.process().pid);
	const cpuBefore = treeCpu(pids);
	const wallBefore = process.hrtime.bigint();
	await sleep(seconds * 1000);
	return (treeCpu(pids) - cpuBefore) / Number(process.hrtime.bigint() - wallBefore) * 100;
}
const floor = await cpuShare(10);
await tab.close();
// The blinking page: a picture without a document, which a key leaves for
// the text page, its text blinking.
const blinking = await browser.newPage();
await blinking.setViewport({width: 640, height: 512});
await blinking.goto(pathToFileURL(blinkingPath).href, {waitUntil: 'load'});
await blinking.waitForFunction(() => Module.placardHost.stats.settledAt > 0, {timeout: 20000});
await sleep(500);
await blinking.keyboard.press('Escape');
await sleep(1500);
const blinkDraws = await blinking.evaluate(() => Module.placardHost.stats.draws);
const share = await cpuShare(10);
const blinkFrames = (await blinking.evaluate(() => Module.placardHost.stats.draws)) - blinkDraws;
const shown = await blinking.evaluate(() => {
	const canvas = document.getElementById('placard-screen');
	return {width: canvas.width, height: canvas.height, style: canvas.style.cssText};
});
await blinking.close();
if (blinkFrames === 0) {
	console.log('error: the blinking page drew no frames');
	broken = true;
}
// A plain canvas of the same size, shown at the same size, that swaps two
// pictures at the blink rate.
const swapPath = path.join(work, 'swap.html');
fs.writeFileSync(swapPath, `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Swap</title></head>
<body style="margin:0;background:#000"><canvas id="c" width="${shown.width}" height="${shown.height}"
style="${shown.style}; image-rendering: pixelated"></canvas><script>
const phases = ['#0000aa', '#aaaa00'].map((colour) => {
	const c = document.createElement('canvas');
	c.width = ${shown.width};
	c.height = ${shown.height};
	const g = c.getContext('2d', {alpha: false});
	g.fillStyle = colour;
	g.fillRect(0, 0, c.width, c.height);
	return c;
});
const g = document.getElementById('c').getContext('2d', {alpha: false});
let phase = 0;
setInterval(() => requestAnimationFrame(() => g.drawImage(phases[phase ^= 1], 0, 0)), 16000 / 70);
</script></body></html>\n`);
await browser.close();
browser = await puppeteer.launch({executablePath: process.env.PLACARD_CHROMIUM, headless: true, args});
const swap = await browser.newPage();
await swap.setViewport({width: 640, height: 512});
await swap.goto(pathToFileURL(swapPath).href, {waitUntil: 'load'});
await sleep(1500);
const swapShare = await cpuShare(10);
console.log(`page waiting for a key, nothing blinking: ${floor.toFixed(2)} % of one core ` +
	`(all the browser's processes, 10 s)`);
console.log(`blinking text page: ${share.toFixed(2)} % of one core (all the browser's processes, ` +
	`10 s; ${blinkFrames} frames drawn)`);
console.log(`a plain canvas swapping two pictures at the blink rate: ${swapShare.toFixed(2)} % of one core`);
console.log(`web blinking page CPU share: ${share.toFixed(2)} %`);
const blinkRatio = share / swapShare;
console.log(`web blinking page / swapping canvas CPU ratio: ${blinkRatio.toFixed(2)} (goal: 1.25 at most)`);
console.log(`web page figures: ${bareBytes} bytes bare, ${pageBytes} bytes the sample's, first picture ` +
	`${firstRatio.toFixed(2)} x the PNG page, blinking ${blinkRatio.toFixed(2)} x the swapping canvas`);
await browser.close();
process.exit(broken ? 1 : 0);
