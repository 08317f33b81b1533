#!/usr/bin/env bash
# Installs the web player and the browser driver beside this script, in node_modules, at the
# versions package-lock.json pins, for the tests that play a recording in a browser; packages
# already installed from this very lock file are left as they are.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/terminal_screen.sh"
clients_need node npm

if cmp -s "$here/package-lock.json" "$here/node_modules/.kestrin-installed"; then
    echo "the packages in $here/node_modules are up to date"
    exit 0
fi
if ! (cd "$here" && npm ci --no-audit --no-fund); then
    if [ "${CI:-}" = true ]; then
        echo "FAIL: npm ci could not install the packages into $here/node_modules" >&2
        exit 1
    fi
    echo "SKIP: npm ci could not install the packages into $here/node_modules (no registry?)"
    exit 77
fi
cp "$here/package-lock.json" "$here/node_modules/.kestrin-installed"
