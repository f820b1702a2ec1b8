// What the browser tests share: their options (--name value pairs, some of
// them required), the checks they count, and the modules that they load
// from the folder npm installed them in.
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

// The options as { name: value }; exits with status 2, naming the test and
// the option, when a required one is missing.
export function readOptions(test, required) {
	const options = {};
	for (let i = 2; i + 1 < process.argv.length; i += 2)
		options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
	for (const name of required) {
		if (!options[name]) {
			console.error(`${test}: --${name} is missing`);
			process.exit(2);
		}
	}
	return options;
}

// puppeteer-core, and axe-core's script where it is asked for, from the
// folder of node modules.
export function loadModules(modules) {
	const require = createRequire(path.join(path.resolve(modules), 'index.js'));
	return {
		puppeteer: require('puppeteer-core'),
		get axeSource() {
			return fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
		},
	};
}

// Counts the checks and says each as "ok: NAME" or "FAILED: NAME: DETAIL".
export class Checks {
	passed = 0;
	failed = 0;

	check(name, ok, detail = '') {
		if (ok) {
			this.passed++;
			console.log(`ok: ${name}`);
		} else {
			this.failed++;
			console.log(`FAILED: ${name}${detail ? ': ' + detail : ''}`);
		}
		return ok;
	}

	summary() {
		return `${this.passed} passed, ${this.failed} failed`;
	}
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
