// The studio's page: the form, the preview and the downloads around the
// module (placard build compiled to WebAssembly). The browser decodes the
// pictures; every Package is the module's. The options are kept by the names
// of `placard build`'s command line, and every build asks the module with
// them, so that its limits and warnings are the tool's own.
'use strict';
(() => {
	const $ = (id) => document.getElementById(id);
	const IN = '/in';       // the inputs, by the names the author gave them
	const OPENED = '/opened'; // an announcement opened, unpacked
	const MADE = '/made';
	const LINUX_PLAYER = '/players/placard-player';
	const PREVIEW_DELAY = 80;

	let studio = null; // the module
	let modes = [];
	const state = {
		picture: null,   // {name, art, width, height} once given
		opened: null,    // {name, folder, recipe} of an announcement being edited
		documentFile: null, // {name, bytes} while the textarea holds the file unchanged
		pageFile: null,
		image: null,     // the decoded picture, for the window placer
	};

	// --- Start-up: the module and the players out of the page. ---

	async function gunzip(id) {
		const element = $(id);
		if (!element)
			return null;
		const bytes = Uint8Array.from(atob(element.textContent.trim()), (c) => c.charCodeAt(0));
		const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
		return new Uint8Array(await new Response(stream).arrayBuffer());
	}

	function copyIn(bytes) {
		const at = studio._malloc(Math.max(bytes.length, 1));
		studio.HEAPU8.set(bytes, at);
		return at;
	}

	const players = {};
	async function start() {
		const wasm = await gunzip('studio-wasm');
		studio = await PlacardStudio({wasmBinary: wasm, print: () => {}, printErr: () => {}});
		for (const [id, target] of [['player-web', 0], ['player-windows', 1], ['player-dos', 2]]) {
			const bytes = await gunzip(id);
			players[id] = !!bytes;
			if (!bytes)
				continue;
			const at = copyIn(bytes);
			studio._studio_give_player(target, at, bytes.length);
			studio._free(at);
		}
		const linux = await gunzip('player-linux');
		players['player-linux'] = !!linux;
		const FS = studio.FS;
		// The module's files are the page's alone: the modes that the tool
		// gives its temporary files (0600, then the umask's) keep no one out.
		FS.ignorePermissions = true;
		for (const folder of ['/players', IN, MADE])
			FS.mkdir(folder);
		if (linux)
			FS.writeFile(LINUX_PLAYER, linux);
		FS.chdir(IN);
		modes = JSON.parse(studio.UTF8ToString(studio._studio_modes()));
		fillModes();
		for (const button of document.querySelectorAll('#downloads button')) {
			const needs = {linux: 'player-linux', windows: 'player-windows', dos: 'player-dos', html: 'player-web'};
			if (needs[button.dataset.kind] && !players[needs[button.dataset.kind]]) {
				button.disabled = true;
				button.title = 'This studio carries no such player';
			}
		}
		$('boot').textContent = 'Ready. Give a picture to start.';
		schedulePreview();
	}

	// --- The modes and their colours. ---

	const DEFAULT_MODE = 25;
	const ART_MODE = 24;
	const COLOR_ROLES = [
		['window-color', 'Window', 'white'], ['text-color', 'Text', 'black'],
		['help-band-color', 'Help band', 'white'], ['help-text-color', 'Help text', 'black'],
		['frame-color', 'Frame', 'black'], ['shadow-color', 'Shadow', 'dark grey'],
	];
	const COLOR_NAMES = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light-grey',
		'dark-grey', 'light-blue', 'light-green', 'light-cyan', 'light-red', 'light-magenta',
		'yellow', 'white'];

	function fillModes() {
		const select = $('mode');
		select.append(new Option(`default (${DEFAULT_MODE}; text art ${ART_MODE})`, ''));
		const body = $('mode-table').tBodies[0];
		for (const m of modes) {
			select.append(new Option(`${m.code}: ${m.width} × ${m.height}, ${m.colors} colours`, String(m.code)));
			const row = body.insertRow();
			for (const cell of [m.code, `${m.width} × ${m.height}`, m.colors, m.palette, m.adapters.join(', ')])
				row.insertCell().textContent = cell;
		}
		const names = $('color-names');
		for (const n of COLOR_NAMES)
			names.append(new Option(n));
		const colors = $('colors');
		for (const [option, label, standard] of COLOR_ROLES) {
			const l = document.createElement('label');
			l.className = 'block';
			l.textContent = label + ' ';
			const input = document.createElement('input');
			input.type = 'text';
			input.id = option;
			input.dataset.option = option;
			input.placeholder = standard;
			input.setAttribute('list', 'mode-colors');
			const swatch = document.createElement('span');
			swatch.className = 'swatch';
			swatch.id = option + '-swatch';
			swatch.setAttribute('aria-hidden', 'true');
			input.addEventListener('input', () => showSwatch(option, standard));
			l.append(input, swatch);
			colors.append(l);
		}
		const list = document.createElement('datalist');
		list.id = 'mode-colors';
		document.body.append(list);
		modeChanged();
	}

	function currentMode() {
		const chosen = $('mode').value;
		const code = chosen ? Number(chosen) : state.picture && state.picture.art ? ART_MODE : DEFAULT_MODE;
		return modes.find((m) => m.code === code) || modes.find((m) => m.code === DEFAULT_MODE);
	}

	// The colour lists offer the mode's own colours, by index, with their
	// #rrggbb, and the names; the swatch beside each shows the colour given
	// (an index as the mode starts with it: a palette made for the picture
	// keeps the colours given as #rrggbb or by name).
	function modeChanged() {
		const m = currentMode();
		const list = $('mode-colors');
		list.replaceChildren();
		m.startColors.slice(0, 16).forEach((c, i) => list.append(new Option(`${i}: ${c}`, String(i))));
		for (const n of COLOR_NAMES)
			list.append(new Option(n));
		for (const [option, , standard] of COLOR_ROLES)
			showSwatch(option, standard);
		drawPlacer();
	}

	const EGA = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
		'#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
	function showSwatch(option, standard) {
		const swatch = $(option + '-swatch');
		if (!swatch || !modes.length)
			return;
		const value = ($(option).value.trim() || standard).toLowerCase().replace(' ', '-');
		const m = currentMode();
		let colour = '';
		if (/^#[0-9a-f]{6}$/.test(value))
			colour = value;
		else if (/^[0-9]+$/.test(value))
			colour = m.startColors[Number(value) % m.colors] || '';
		else if (COLOR_NAMES.includes(value))
			colour = EGA[COLOR_NAMES.indexOf(value)];
		swatch.style.background = colour || 'transparent';
		swatch.title = colour;
	}

	// --- The options, by the command line's names. ---

	function options() {
		const o = {};
		for (const element of document.querySelectorAll('[data-option]'))
			if (element.value.trim() !== '')
				o[element.dataset.option] = element.value.trim();
		for (const element of document.querySelectorAll('[data-flag]'))
			if (element.checked)
				o[element.dataset.flag] = true;
		const placement = $('placement').value;
		if (placement)
			o[placement] = true;
		const wrapping = $('wrapping').value;
		if (wrapping)
			o[wrapping] = true;
		const rect = ['win-left', 'win-top', 'win-right', 'win-bottom'].map((id) => $(id).value.trim());
		if (rect.every((v) => v !== ''))
			o.window = rect.join(',');
		if (state.picture)
			o.image = state.picture.name;
		if (state.picture && state.picture.art)
			o.art = true;
		const doc = writeText('document', state.documentFile, 'document.txt');
		if (doc)
			o.document = doc;
		const page = writeText('page', state.pageFile, 'page.txt');
		if (page)
			o.page = page;
		if (state.opened && !state.picture) {
			delete o.image;
			o.from = state.opened.folder;
		}
		return o;
	}

	// The text of a textarea as the module's file: the file given as it
	// was while the text is unchanged, else the text in UTF-8.
	function writeText(id, file, fallback) {
		const text = $(id).value;
		if (file && file.opened && file.text === text)
			return null; // the opened announcement's own, which its recipe names
		if (file && file.text === text) {
			studio.FS.writeFile(`${IN}/${file.name}`, file.bytes);
			return file.name;
		}
		if (text === '')
			return null;
		const name = file ? file.name : fallback;
		studio.FS.writeFile(`${IN}/${name}`, new TextEncoder().encode(text));
		return name;
	}

	// --- Building. ---

	const KINDS = {
		html: {flag: 'html', what: 'web page', ext: '.html'},
		linux: {flag: null, what: 'Linux announcement', ext: ''},
		windows: {flag: 'windows', what: 'Windows announcement', ext: '.exe'},
		dos: {flag: 'dos', what: 'DOS announcement', ext: '.exe'},
		package: {flag: 'package-only', what: 'Package', ext: '.pkg'},
	};

	// Builds with the options (the form's unless given) as `kind`; the
	// module's answer, with the file's bytes when it built.
	function build(kind, given) {
		const o = Object.assign({}, given || options());
		const k = KINDS[kind];
		if (k.flag)
			o[k.flag] = true;
		if (kind === 'linux')
			o.player = LINUX_PLAYER;
		o.output = `${MADE}/${fileName(kind)}`;
		if (kind === 'html' && !o.title)
			o.title = $('name').value.trim() || 'announcement';
		const request = JSON.stringify({options: o, picture: !!(state.picture && !state.picture.art)});
		const answer = JSON.parse(studio.ccall('studio_build', 'string', ['string'], [request]));
		if (answer.ok) {
			answer.file = studio.HEAPU8.slice(studio._studio_file(), studio._studio_file() + studio._studio_file_size());
			answer.package = studio.HEAPU8.slice(studio._studio_package(),
				studio._studio_package() + studio._studio_package_size());
		}
		return answer;
	}

	function fileName(kind) {
		let name = ($('name').value.trim() || 'announcement').replace(/[\\/]/g, '_');
		const ext = kind === 'zip' ? '.zip' : KINDS[kind].ext;
		if (ext && !name.toLowerCase().endsWith(ext))
			name += ext;
		return name;
	}

	// Each warning beside what it is about: the document's, the page's, the
	// window's, and the rest under the preview.
	function showWarnings(answer) {
		const lists = {document: [], page: [], window: [], rest: []};
		const docName = state.documentFile ? state.documentFile.name : 'document.txt';
		const pageName = state.pageFile ? state.pageFile.name : 'page.txt';
		for (const w of [...(answer.notes || []), ...(answer.warnings || [])]) {
			if (w.startsWith(docName + ':') || /^--(wrap|no-wrap|no-reflow|keep-tabs)/.test(w))
				lists.document.push(w);
			else if (w.startsWith(pageName + ':') || /^--(page|keep-line-ends)/.test(w))
				lists.page.push(w);
			else if (/window|--(framed|help-band|[a-z-]*-color)/.test(w))
				lists.window.push(w);
			else
				lists.rest.push(w);
		}
		const fill = (id, items) => $(id).replaceChildren(...items.map((w) => {
			const li = document.createElement('li');
			li.textContent = 'warning: ' + w;
			return li;
		}));
		fill('document-warnings', lists.document);
		fill('page-warnings', lists.page);
		fill('window-warnings', lists.window);
		fill('warnings', lists.rest);
	}

	let previewTimer = 0;
	let previewUrl = null;
	function schedulePreview() {
		clearTimeout(previewTimer);
		previewTimer = setTimeout(preview, PREVIEW_DELAY);
	}

	function preview() {
		if (!studio)
			return;
		if (!state.picture && !state.opened) {
			$('status').textContent = 'The preview appears once there is a picture.';
			return;
		}
		const started = performance.now();
		const answer = build('html');
		showWarnings(answer);
		if (!answer.ok) {
			$('status').textContent = '';
			const error = document.createElement('span');
			error.className = 'error';
			error.textContent = 'placard: ' + answer.error;
			$('status').append(error);
			return;
		}
		if (previewUrl)
			URL.revokeObjectURL(previewUrl);
		previewUrl = URL.createObjectURL(new Blob([answer.file], {type: 'text/html'}));
		$('preview').src = previewUrl;
		state.lastBuild = answer;
		$('status').textContent = `Mode ${answer.mode}, picture ${answer.width} × ${answer.height}` +
			(answer.paletteEntries ? `, ${answer.paletteEntries} palette entries` : ", the mode's own colours") +
			`; built in ${Math.round(performance.now() - started)} ms.`;
		document.body.dataset.previews = String(Number(document.body.dataset.previews || 0) + 1);
		drawPlacer();
	}

	// --- Downloads. ---

	function save(bytes, name, type) {
		const url = URL.createObjectURL(new Blob([bytes], {type}));
		const a = document.createElement('a');
		a.href = url;
		a.download = name;
		document.body.append(a);
		a.click();
		a.remove();
		setTimeout(() => URL.revokeObjectURL(url), 10000);
	}

	function download(kind) {
		const status = $('download-status');
		const answer = kind === 'zip' ? unpackZip() : build(kind);
		showWarnings(answer);
		if (!answer.ok) {
			status.textContent = 'placard: ' + answer.error;
			return;
		}
		const name = fileName(kind);
		save(kind === 'zip' ? answer.zip : answer.file, name,
			kind === 'html' ? 'text/html' : kind === 'zip' ? 'application/zip' : 'application/octet-stream');
		const what = kind === 'zip' ? 'folder for build --from' : KINDS[kind].what;
		status.textContent = `${name}: ${what} of ${(kind === 'zip' ? answer.zip : answer.file).length} bytes` +
			(kind === 'linux' ? ' (make it executable: chmod +x)' : '');
	}

	// The Package taken apart as `placard unpack` does it, zipped.
	function unpackZip() {
		const answer = build('package');
		if (!answer.ok)
			return answer;
		const folder = `${MADE}/unpacked`;
		const packagePath = `${MADE}/${fileName('package')}`;
		studio.FS.writeFile(packagePath, answer.file);
		const unpacked = JSON.parse(studio.ccall('studio_unpack', 'string', ['string', 'string'],
			[packagePath, folder]));
		if (!unpacked.ok)
			return unpacked;
		const files = unpacked.files.map((name) => ({name, bytes: studio.FS.readFile(`${folder}/${name}`)}));
		answer.zip = zip(files);
		return answer;
	}

	// A zip of stored files, as every unzip reads it.
	function zip(files) {
		const crcTable = new Uint32Array(256).map((_, n) => {
			let c = n;
			for (let k = 0; k < 8; k++)
				c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
			return c >>> 0;
		});
		const crc32 = (bytes) => {
			let c = 0xFFFFFFFF;
			for (const b of bytes)
				c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
			return (c ^ 0xFFFFFFFF) >>> 0;
		};
		const parts = [];
		const central = [];
		let offset = 0;
		const DOS_DATE = (1 << 5) | 1; // 1 January 1980
		for (const f of files) {
			const name = new TextEncoder().encode(f.name);
			const crc = crc32(f.bytes);
			const local = new DataView(new ArrayBuffer(30));
			local.setUint32(0, 0x04034b50, true);
			local.setUint16(4, 20, true);
			local.setUint16(6, 0x0800, true); // UTF-8 names
			local.setUint16(12, DOS_DATE, true);
			local.setUint32(14, crc, true);
			local.setUint32(18, f.bytes.length, true);
			local.setUint32(22, f.bytes.length, true);
			local.setUint16(26, name.length, true);
			const entry = new DataView(new ArrayBuffer(46));
			entry.setUint32(0, 0x02014b50, true);
			entry.setUint16(4, 20, true);
			entry.setUint16(6, 20, true);
			entry.setUint16(8, 0x0800, true);
			entry.setUint16(14, DOS_DATE, true);
			entry.setUint32(16, crc, true);
			entry.setUint32(20, f.bytes.length, true);
			entry.setUint32(24, f.bytes.length, true);
			entry.setUint16(28, name.length, true);
			entry.setUint32(42, offset, true);
			parts.push(new Uint8Array(local.buffer), name, f.bytes);
			central.push(new Uint8Array(entry.buffer), name);
			offset += 30 + name.length + f.bytes.length;
		}
		const centralSize = central.reduce((n, p) => n + p.length, 0);
		const end = new DataView(new ArrayBuffer(22));
		end.setUint32(0, 0x06054b50, true);
		end.setUint16(8, files.length, true);
		end.setUint16(10, files.length, true);
		end.setUint32(12, centralSize, true);
		end.setUint32(16, offset, true);
		const all = [...parts, ...central, new Uint8Array(end.buffer)];
		const out = new Uint8Array(all.reduce((n, p) => n + p.length, 0));
		let at = 0;
		for (const p of all) {
			out.set(p, at);
			at += p.length;
		}
		return out;
	}

	// --- Inputs. ---

	const ART_NAME = /\.(ans|asc|nfo|diz|txt)$/i;

	async function givePicture(file) {
		const bytes = new Uint8Array(await file.arrayBuffer());
		const art = ART_NAME.test(file.name) || $('art').checked;
		const name = file.name.replace(/[\\/]/g, '_') || 'picture';
		if (art) {
			studio.FS.writeFile(`${IN}/${name}`, bytes);
			state.picture = {name, art: true};
			state.image = null;
			$('art').checked = true;
			$('picture-name').textContent = `${name}: text art, ${bytes.length} bytes.`;
		} else {
			let bitmap;
			try {
				bitmap = await createImageBitmap(file, {colorSpaceConversion: 'none', premultiplyAlpha: 'none',
					imageOrientation: 'from-image'});
			} catch (e) {
				$('picture-name').textContent = `${name}: the browser cannot decode it as a picture.`;
				return;
			}
			const canvas = document.createElement('canvas');
			canvas.width = bitmap.width;
			canvas.height = bitmap.height;
			const context = canvas.getContext('2d', {willReadFrequently: true});
			context.drawImage(bitmap, 0, 0);
			const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
			const at = copyIn(pixels);
			studio._studio_set_picture(bitmap.width, bitmap.height, at);
			studio._free(at);
			state.picture = {name, art: false, width: bitmap.width, height: bitmap.height};
			state.image = bitmap;
			$('picture-name').textContent = `${name}: ${bitmap.width} × ${bitmap.height} pixels.`;
		}
		modeChanged();
		schedulePreview();
	}

	async function giveText(id, file) {
		const bytes = new Uint8Array(await file.arrayBuffer());
		$(id).value = decodeText(bytes);
		// The text as the textarea holds it (its line ends made LF), to
		// tell whether the author has changed it.
		const kept = {name: file.name.replace(/[\\/]/g, '_'), bytes, text: $(id).value};
		if (id === 'document')
			state.documentFile = kept;
		else
			state.pageFile = kept;
		schedulePreview();
	}

	function decodeText(bytes) {
		try {
			return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
		} catch (e) {
			return decode437(bytes);
		}
	}

	// Code page 437 for showing a file that is not UTF-8; the module still
	// takes the file's own bytes while the text is unchanged.
	const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
	function decode437(bytes) {
		let s = '';
		for (const b of bytes)
			s += b < 128 ? String.fromCharCode(b) : CP437_HIGH[b - 128];
		return s;
	}

	function fileInput(id, handler) {
		$(id).addEventListener('change', (e) => {
			const file = e.target.files[0];
			if (file)
				handler(file);
			e.target.value = '';
		});
	}

	function dropZone(element, handler) {
		element.addEventListener('dragover', (e) => {
			e.preventDefault();
			element.classList.add('over');
		});
		element.addEventListener('dragleave', () => element.classList.remove('over'));
		element.addEventListener('drop', (e) => {
			e.preventDefault();
			element.classList.remove('over');
			const file = e.dataTransfer.files[0];
			if (file)
				handler(file);
		});
	}

	// --- Opening an announcement: unpacked as `placard unpack` does. ---

	async function openAnnouncement(file) {
		const bytes = new Uint8Array(await file.arrayBuffer());
		const FS = studio.FS;
		const name = file.name.replace(/[\\/]/g, '_') || 'announcement';
		const path = `${MADE}/opened-${name}`;
		FS.writeFile(path, bytes);
		const folder = `${OPENED}${Date.now()}`;
		const answer = JSON.parse(studio.ccall('studio_unpack', 'string', ['string', 'string'], [path, folder]));
		if (!answer.ok) {
			$('open-name').textContent = 'placard: ' + answer.error;
			return;
		}
		const recipe = JSON.parse(new TextDecoder().decode(FS.readFile(`${folder}/announcement.json`)));
		state.opened = {name, folder, recipe};
		state.picture = null;
		state.image = null;
		// The recipe names a text as "file" or as {"file": ...}.
		const text = (field) => {
			const name = recipe[field] && (typeof recipe[field] === 'string' ? recipe[field] : recipe[field].file);
			if (!name)
				return null;
			const b = FS.readFile(`${folder}/${name}`);
			return {name, bytes: b, text: decodeText(b), opened: true};
		};
		state.documentFile = text('document');
		state.pageFile = text('page');
		for (const [id, file] of [['document', state.documentFile], ['page', state.pageFile]]) {
			$(id).value = file ? file.text : '';
			if (file)
				file.text = $(id).value;
		}
		// What the recipe says is the build's; the form starts empty.
		for (const element of document.querySelectorAll('[data-option]'))
			element.value = '';
		for (const element of document.querySelectorAll('[data-flag]'))
			element.checked = false;
		$('placement').value = '';
		$('wrapping').value = '';
		for (const id of ['win-left', 'win-top', 'win-right', 'win-bottom'])
			$(id).value = '';
		$('name').value = name.replace(/\.(html?|exe|pkg)$/i, '');
		$('open-name').textContent = `${name}: opened (${answer.files.join(', ')}). Its picture is kept ` +
			'as it is; give a new picture to replace it.';
		$('picture-name').textContent = "The opened announcement's picture.";
		schedulePreview();
	}

	// --- The window placer: the picture at the mode's size, the window over it. ---

	function windowRect() {
		const m = currentMode();
		const v = ['win-left', 'win-top', 'win-right', 'win-bottom'].map((id) => $(id).value.trim());
		if (v.every((x) => x !== ''))
			return v.map(Number);
		return [Math.trunc(4 * m.width / 640), Math.trunc(227 * m.height / 480),
			m.width - Math.trunc(4 * m.width / 640), Math.trunc(470 * m.height / 480)];
	}

	function setRect(r) {
		['win-left', 'win-top', 'win-right', 'win-bottom'].forEach((id, i) => $(id).value = String(Math.round(r[i])));
		drawPlacer();
		schedulePreview();
	}

	function drawPlacer() {
		const canvas = $('placer');
		if (!modes.length)
			return;
		const m = currentMode();
		if (canvas.width !== m.width || canvas.height !== m.height) {
			canvas.width = m.width;
			canvas.height = m.height;
		}
		canvas.style.aspectRatio = '4 / 3';
		const c = canvas.getContext('2d');
		c.fillStyle = '#000';
		c.fillRect(0, 0, canvas.width, canvas.height);
		if (state.image) {
			const fit = $('placement').value;
			const iw = state.image.width, ih = state.image.height;
			let w = iw, h = ih;
			if (fit) {
				const aspect = (m.width / m.height) * (3 / 4); // pixel aspect on a 4:3 monitor
				const sx = m.width / iw, sy = m.height / (ih * aspect);
				const s = fit === 'fit' ? Math.min(sx, sy) : Math.max(sx, sy);
				w = iw * s;
				h = ih * s * aspect;
			}
			c.drawImage(state.image, (m.width - w) / 2, (m.height - h) / 2, w, h);
		}
		const [l, t, r, b] = windowRect();
		c.fillStyle = 'rgba(255,255,255,0.55)';
		c.fillRect(l, t, r - l + 1, b - t + 1);
		c.strokeStyle = '#0b57d0';
		c.lineWidth = Math.max(1, m.width / 320);
		c.strokeRect(l, t, r - l + 1, b - t + 1);
		c.fillStyle = '#0b57d0';
		const grip = Math.max(6, m.width / 40);
		c.fillRect(r - grip, b - grip, grip, grip);
		canvas.setAttribute('aria-label', `The window over the picture: from (${l}, ${t}) to (${r}, ${b})`);
	}

	function placerEvents() {
		const canvas = $('placer');
		let drag = null;
		const at = (e) => {
			const box = canvas.getBoundingClientRect();
			return [(e.clientX - box.left) * canvas.width / box.width, (e.clientY - box.top) * canvas.height / box.height];
		};
		canvas.addEventListener('pointerdown', (e) => {
			const [x, y] = at(e);
			const r = windowRect();
			const grip = Math.max(12, canvas.width / 20);
			const resize = x >= r[2] - grip && x <= r[2] + grip && y >= r[3] - grip && y <= r[3] + grip;
			drag = {x, y, r, resize};
			canvas.setPointerCapture(e.pointerId);
			e.preventDefault();
		});
		canvas.addEventListener('pointermove', (e) => {
			if (!drag)
				return;
			const [x, y] = at(e);
			const dx = Math.round(x - drag.x), dy = Math.round(y - drag.y);
			const [l, t, r, b] = drag.r;
			const w = canvas.width, h = canvas.height;
			if (drag.resize) {
				setRect([l, t, Math.min(w - 1, Math.max(l + 8, r + dx)), Math.min(h - 1, Math.max(t + 8, b + dy))]);
			} else {
				const mx = Math.max(-l, Math.min(w - 1 - r, dx)), my = Math.max(-t, Math.min(h - 1 - b, dy));
				setRect([l + mx, t + my, r + mx, b + my]);
			}
		});
		const end = () => drag = null;
		canvas.addEventListener('pointerup', end);
		canvas.addEventListener('pointercancel', end);
		canvas.addEventListener('keydown', (e) => {
			const step = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]}[e.key];
			if (!step)
				return;
			e.preventDefault();
			const n = e.ctrlKey ? 1 : 8;
			const [l, t, r, b] = windowRect();
			if (e.shiftKey)
				setRect([l, t, r + step[0] * n, b + step[1] * n]);
			else
				setRect([l + step[0] * n, t + step[1] * n, r + step[0] * n, b + step[1] * n]);
		});
	}

	// --- Wiring. ---

	fileInput('picture-file', givePicture);
	fileInput('document-file', (f) => giveText('document', f));
	fileInput('page-file', (f) => giveText('page', f));
	fileInput('open-file', openAnnouncement);
	dropZone($('picture-drop'), givePicture);
	dropZone($('document'), (f) => giveText('document', f));
	dropZone($('page'), (f) => giveText('page', f));
	dropZone($('open-drop'), openAnnouncement);
	$('inputs').addEventListener('input', (e) => {
		if (e.target.id === 'mode')
			modeChanged();
		if (e.target.id === 'placement')
			drawPlacer();
		if (e.target.id === 'art' && state.picture)
			return; // takes effect with the next picture
		schedulePreview();
	});
	$('inputs').addEventListener('submit', (e) => e.preventDefault());
	$('win-default').addEventListener('click', () => {
		for (const id of ['win-left', 'win-top', 'win-right', 'win-bottom'])
			$(id).value = '';
		drawPlacer();
		schedulePreview();
	});
	for (const button of document.querySelectorAll('#downloads button'))
		button.addEventListener('click', () => download(button.dataset.kind));
	placerEvents();

	// For the tests and for scripts: the same builds as the buttons make.
	window.placardStudio = {
		options, build, unpackZip, ready: null,
		givePicture, giveText, openAnnouncement,
	};
	window.placardStudio.ready = start().catch((e) => {
		$('boot').textContent = 'The studio could not start: ' + e;
		throw e;
	});
})();
