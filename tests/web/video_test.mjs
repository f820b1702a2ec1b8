// An MP4 of placard record in Debian's chromium, headless, driven by
// puppeteer-core: a <video> on a page of its own loads it at its size,
// plays it to the end (a `ended` event, at four times the speed) with no
// media error; and each of the recordings of modes of other shapes is
// shown at 4:3. Ends with the line "N passed, N failed".
//
//   node video_test.mjs --video MP4 --modes FILE,FILE... --modules NODE_MODULES --work DIR
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {Checks, loadModules, readOptions} from './harness.mjs';

const options = readOptions('video_test', ['video', 'modules', 'work']);
const {puppeteer} = loadModules(options.modules);

const checks = new Checks();
const check = (name, ok, detail) => checks.check(name, ok, detail);

const work = options.work;
const page = path.join(work, 'video.html');
fs.writeFileSync(page, `<!doctype html><meta charset="utf-8"><title>recording</title>
<video id="v" muted playsinline src="${path.basename(options.video)}"></video>`);

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
	'--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
	'--autoplay-policy=no-user-gesture-required', `--user-data-dir=${path.join(work, 'profile')}`];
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

const tab = await browser.newPage();
await tab.goto(pathToFileURL(page).href, {waitUntil: 'load'});
const result = await tab.evaluate(() => new Promise((resolve) => {
	const v = document.getElementById('v');
	const done = (how) => resolve({how, error: v.error && v.error.message, width: v.videoWidth,
		height: v.videoHeight, duration: v.duration, time: v.currentTime});
	v.addEventListener('ended', () => done('ended'));
	v.addEventListener('error', () => done('error'));
	setTimeout(() => done('timeout'), 30000);
	v.playbackRate = 4;
	v.play().catch((e) => resolve({how: 'play refused', error: String(e)}));
}));
check('the MP4 plays to its end', result.how === 'ended', JSON.stringify(result));
check('at its size, 640 x 480', result.width === 640 && result.height === 480, JSON.stringify(result));
check('for its length, about 10 s', Math.abs(result.duration - 10) < 0.3, JSON.stringify(result));

// Each mode's recording as the browser lays it out: 4:3.
for (const file of (options.modes || '').split(',').filter((f) => f)) {
	const shown = await tab.evaluate((src) => new Promise((resolve) => {
		const v = document.createElement('video');
		v.muted = true;
		v.addEventListener('loadedmetadata', () => resolve({width: v.videoWidth, height: v.videoHeight}));
		v.addEventListener('error', () => resolve({error: v.error && v.error.message}));
		setTimeout(() => resolve({error: 'timeout'}), 30000);
		v.src = src;
	}), file);
	check(`${file} at 4:3`, shown.width > 0 && shown.width * 3 === shown.height * 4, JSON.stringify(shown));
}
await browser.close();
console.log(checks.summary());
process.exit(checks.failed === 0 ? 0 : 1);
