#!/usr/bin/env node
// What the web player shows once it has played a recording to its end: the text of each of its
// terminal's rows, read from the page in headless Chromium after the player's "ended" event and
// one rendered frame. A page dump is not enough: it shows blank rows after the player has ended.
//
// node player_rows.js FILE [--speed S] [--timeout SECONDS]
//   FILE     an asciicast file; the player gets it from a server on 127.0.0.1 as a page would
//   --speed  the player's speed, 50 by default, so that a long game plays in a moment
//   --timeout  the whole run's limit, 60 seconds by default
// Prints one line a row of the player's terminal, trailing blanks trimmed, and exits 0; on any
// failure prints one line "player_rows: ..." on standard error and exits 1. The packages come
// from the node_modules folder in $KESTRIN_CLIENTS (this script's folder by default), the
// browser from $CHROMIUM (/usr/bin/chromium by default). The browser is always closed.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { createRequire } = require('module');

function usage() {
    return 'usage: player_rows.js FILE [--speed S] [--timeout SECONDS]';
}

function parseArguments(argv) {
    const options = { speed: 50, timeout: 60 };
    for (let i = 0; i < argv.length; i++) {
        const argument = argv[i];
        if (argument === '--speed' || argument === '--timeout') {
            const value = Number(argv[++i]);
            if (!(value > 0)) throw new Error(`${argument} takes a positive number`);
            options[argument.slice(2)] = value;
        } else if (options.file === undefined && !argument.startsWith('--')) {
            options.file = argument;
        } else {
            throw new Error(usage());
        }
    }
    if (options.file === undefined) throw new Error(usage());
    return options;
}

// The page creates the player on the recording and keeps its end (or its error) as a promise
// the script waits for.
function page(speed) {
    return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="/player.css"></head>
<body><div id="player"></div>
<script src="/player.js"></script>
<script>
window.playerDone = new Promise((resolve, reject) => {
    const player = AsciinemaPlayer.create('/recording.cast', document.getElementById('player'),
        { autoPlay: true, speed: ${speed}, fit: false, controls: false });
    player.addEventListener('ended', resolve);
    player.addEventListener('error', () => reject(new Error('the player reported an error')));
}).then(() => new Promise((resolve) => {
    // The first callback runs before the next frame is drawn, the second after it.
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
}));
</script></body></html>
`;
}

// Serves the page, the player and the recording only, and only to this machine.
function serve(files) {
    const server = http.createServer((request, response) => {
        const file = files[request.url];
        if (file === undefined) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': file.type });
        response.end(file.body);
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

// Each row's text as the player laid it out: every span stands at the column in its --offset.
function readRows() {
    return Array.from(document.querySelectorAll('.ap-term-text .ap-row'), (row) => {
        const cells = [];
        for (const span of row.children) {
            const column = Number(span.style.getPropertyValue('--offset')) || 0;
            Array.from(span.textContent).forEach((character, i) => {
                cells[column + i] = character;
            });
        }
        return Array.from(cells, (character) => character ?? ' ').join('').trimEnd();
    });
}

// What play() has opened, for whichever of the end and the time limit comes first to close.
const opened = {};

async function play(options, modules) {
    const bundle = path.join(modules, 'node_modules', 'asciinema-player', 'dist', 'bundle');
    let puppeteer;
    try {
        puppeteer = createRequire(path.join(modules, 'package.json'))('puppeteer-core');
        fs.accessSync(bundle);
    } catch {
        throw new Error(`the packages are not installed in ${modules} (npm ci there)`);
    }
    const files = {
        '/': { type: 'text/html; charset=utf-8', body: page(options.speed) },
        '/player.js': {
            type: 'text/javascript',
            body: fs.readFileSync(path.join(bundle, 'asciinema-player.min.js')),
        },
        '/player.css': {
            type: 'text/css',
            body: fs.readFileSync(path.join(bundle, 'asciinema-player.css')),
        },
        '/recording.cast': {
            type: 'text/plain; charset=utf-8',
            body: fs.readFileSync(options.file),
        },
    };
    opened.server = await serve(files);
    opened.browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        // The page is our own and local; the sandbox cannot start as root, as in CI.
        args: ['--no-sandbox', '--disable-gpu'],
    });
    const tab = await opened.browser.newPage();
    const problems = [];
    tab.on('pageerror', (error) => problems.push(error.message));
    tab.on('requestfailed', (request) => problems.push(`cannot load ${request.url()}`));
    await tab.goto(`http://127.0.0.1:${opened.server.address().port}/`);
    try {
        await tab.evaluate(() => window.playerDone);
    } catch (error) {
        throw new Error([error.message.split('\n')[0], ...problems].join('; '));
    }
    const rows = await tab.evaluate(readRows);
    if (rows.length === 0) throw new Error('the player shows no terminal rows');
    return rows;
}

// A browser that does not close within a few seconds is killed; one still starting when the
// script exits is killed by puppeteer's own exit handler.
async function close() {
    if (opened.server) opened.server.close();
    const browser = opened.browser;
    if (!browser) return;
    const child = browser.process();
    const timer = setTimeout(() => child && child.kill('SIGKILL'), 5000);
    try {
        await browser.close();
    } catch {
        if (child) child.kill('SIGKILL');
    } finally {
        clearTimeout(timer);
    }
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const modules = process.env.KESTRIN_CLIENTS || __dirname;
    let timer;
    const limit = new Promise((resolve, reject) => {
        timer = setTimeout(
            () => reject(new Error(`the player did not end within ${options.timeout} s`)),
            options.timeout * 1000
        );
    });
    try {
        const rows = await Promise.race([play(options, modules), limit]);
        process.stdout.write(rows.map((row) => row + '\n').join(''));
    } finally {
        clearTimeout(timer);
        await close();
    }
}

main().then(
    () => process.exit(0),
    (error) => {
        process.stderr.write(`player_rows: ${error.message.split('\n')[0]}\n`);
        process.exit(1);
    }
);
