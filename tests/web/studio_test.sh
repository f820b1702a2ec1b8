#!/usr/bin/env bash
# The studio in a real browser (studio_test.mjs, with the same arguments),
# run as the page's own browser tests are: skipped, with what is missing,
# where node, the browser or puppeteer-core and axe-core are not there.
exec "$(dirname "${BASH_SOURCE[0]}")/browser_test.sh" --run studio_test.mjs "$@"
