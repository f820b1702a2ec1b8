// Puts the web player's page together: the markup of PAGE with the host
// script HOST and the player's script PLAYER written in, into OUT.
//
//   node make_page.mjs PAGE HOST PLAYER OUT NODE_MODULES
//
// The host script and the player's are minified by esbuild (from
// NODE_MODULES, which the scripts install from display/web's package.json),
// and fflate's inflater (inflater.js beside HOST, bundled by esbuild) goes
// into the page as text, for the host script to run when it needs it. The player's
// WebAssembly, which emscripten writes into its script as a base64 data URI,
// goes compressed (raw deflate) into an element of its own that the host
// script inflates: the page is smaller by half, and the script small to
// parse. The page still has the markers that `placard html` fills.
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import zlib from 'node:zlib';

const [pagePath, hostPath, playerPath, outPath, modules] = process.argv.slice(2);
if (!modules) {
	console.error('usage: node make_page.mjs PAGE HOST PLAYER OUT NODE_MODULES');
	process.exit(2);
}
function fail(message) {
	console.error(`make_page: ${message}`);
	process.exit(1);
}
const require = createRequire(path.join(path.resolve(modules), 'index.js'));
let esbuild;
try {
	esbuild = require('esbuild');
} catch (e) {
	fail(`no esbuild in ${modules} (the scripts install it from display/web/package.json)`);
}
// What the page promises: current browsers, Safari from 2022 on.
const target = ['chrome100', 'firefox100', 'safari15'];

const page = fs.readFileSync(pagePath, 'utf8');
let player = fs.readFileSync(playerPath, 'utf8');
const uri = /wasmBinaryFile\s*=\s*"data:application\/octet-stream;base64,([A-Za-z0-9+/=]*)"/.exec(player);
if (!uri)
	fail('the player script holds no WebAssembly as a data URI (wasmBinaryFile="data:...")');
const wasm = zlib.deflateRawSync(Buffer.from(uri[1], 'base64'), {level: 9, memLevel: 9}).toString('base64');
// The host gives the WebAssembly itself (Module.wasmBinary): the URI, left
// empty, is never read.
player = player.slice(0, uri.index) + 'wasmBinaryFile="data:application/octet-stream;base64,"' +
	player.slice(uri.index + uri[0].length);
player = esbuild.transformSync(player, {minify: true, target, charset: 'utf8', legalComments: 'none'}).code;

const bundle = (entry) => esbuild.buildSync({
	entryPoints: [entry], bundle: true, write: false, format: 'iife', minify: true, target,
	charset: 'utf8', legalComments: 'none', nodePaths: [path.resolve(modules)], logLevel: 'error',
}).outputFiles[0].text;
const host = bundle(hostPath);
const inflater = bundle(path.join(path.dirname(hostPath), 'inflater.js'));

for (const [name, text] of [['host', host], ['inflater', inflater], ['player', player]]) {
	if (/<\/script/i.test(text))
		fail(`the ${name} script holds </script, which would end its script element`);
	if (text.includes('@@PLACARD-'))
		fail(`the ${name} script holds a marker of the page (@@PLACARD-)`);
}
const parts = {
	'<!--PLACARD:WASM-->': `<script type="application/octet-stream" id="placard-wasm">${wasm}</script>`,
	'<!--PLACARD:HOST-->': `<script type="text/plain" id="placard-inflater">${inflater.trim()}</script>` +
		`<script>${host.trim()}</script>`,
	'<!--PLACARD:PLAYER-->': `<script>${player.trim()}</script>`,
};
let out = page;
for (const [marker, part] of Object.entries(parts)) {
	if (out.split(marker).length !== 2)
		fail(`the page does not hold ${marker} exactly once`);
	out = out.replace(marker, () => part);
}
fs.writeFileSync(`${outPath}.part`, out);
fs.renameSync(`${outPath}.part`, outPath);
