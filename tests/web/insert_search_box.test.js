'use strict';
// Pages of the site owner with the search box inserted as the Insert Search
// Box dialog does it (VEXORA_INSERT_SEARCH_BOX), beside a search engine built
// by vexora itself: searched in headless Chromium from file:// (JavaScript)
// and under php -S (PHP), submitting to the search page and to the page itself.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { servePhp, launch } = require('./lib/harness');
const { pages } = require('./lib/pages');
const vexora = require('./lib/vexora');

const inserter = process.env.VEXORA_INSERT_SEARCH_BOX;
const skip = vexora.available && inserter && fs.existsSync(inserter) ? false
  : 'VEXORA_BINARY, VEXORA_STAGED_RESOURCES and VEXORA_INSERT_SEARCH_BOX not set';

let browser;
let site;
const closers = [];

before(async () => {
  if (skip) return;
  site = vexora.writeSite(pages);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  for (const close of closers.reverse()) await close();
});

// Writes the owner's page into the engine's folder and inserts the box before its </body>.
function insertBox(folder, name, bytes, type, mode) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  execFileSync(inserter, [path.join(process.env.VEXORA_STAGED_RESOURCES, 'Template'), String(type), String(mode), '0', file],
    { stdio: 'pipe' });
  assert.deepEqual(fs.readFileSync(file + '.bak'), Buffer.from(bytes), 'the old page is kept as .bak');
  return fs.readFileSync(file);
}

const titles = (page) => page.$$eval('.vxr-item .vxr-title', (els) => els.map((e) => e.textContent));

async function searchFrom(page, url, words) {
  await page.goto(url);
  await page.fill('#vxrQuery', words);
  await Promise.all([page.waitForURL(/[?&]q=/), page.press('#vxrQuery', 'Enter')]);
  await page.waitForSelector('.vxr-summary');
  return titles(page);
}

describe('JavaScript engine', { skip }, () => {
  // An owner's page in ISO-8859-1 with LF line breaks.
  const owner = Buffer.concat([Buffer.from('<html><head><meta charset="iso-8859-1"><title>About</title></head>\n<body>\n<h1>Caf'),
    Buffer.from([0xe9]), Buffer.from('</h1>\n</body>\n</html>\n')]);

  test('a page that searches itself shows the results under its own box', async () => {
    const output = vexora.build(site, { Script: { ScriptType: 0 } });
    const saved = insertBox(output, 'about.html', owner, 0, 1);
    assert.ok(!saved.includes('\r'), 'LF stays LF');
    assert.ok(saved.includes(Buffer.from([0x43, 0x61, 0x66, 0xe9])), 'the page keeps its character set');
    assert.match(saved.toString('latin1'), /action="" method="get"/);
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const url = pathToFileURL(path.join(output, 'about.html')).href;
    assert.deepEqual(await searchFrom(page, url, 'orchard'), ['Apple orchard']);
    assert.match(page.url(), /about\.html\?q=orchard/);
    assert.equal(await page.textContent('h1'), 'Café');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a page that submits to the search page opens the results there', async () => {
    const output = vexora.build(site, { Script: { ScriptType: 0 } });
    const saved = insertBox(output, 'box.html', owner, 0, 0);
    assert.doesNotMatch(saved.toString('latin1'), /webdata\.js/);
    const page = await browser.newPage();
    assert.deepEqual(await searchFrom(page, pathToFileURL(path.join(output, 'box.html')).href, 'orchard'), ['Apple orchard']);
    assert.match(page.url(), /search\.html\?q=orchard/);
    await page.close();
  });
});

describe('PHP engine', { skip }, () => {
  const owner = '<?php $greeting = "Welcome"; ?>\r\n<html><head><meta charset="utf-8"><title>About</title></head>\r\n'
    + '<body>\r\n<h1><?php echo $greeting; ?> – Café</h1>\r\n</body>\r\n</html>\r\n';

  test('a page that searches itself runs the included engine', async () => {
    const output = vexora.build(site, { Script: { ScriptType: 2 } });
    const saved = insertBox(output, 'about.php', owner, 2, 1).toString('utf8');
    assert.ok(saved.includes('</form>\r\n<?php include("webdata.php"); ?>\r\n<?php include("searchfunc.php"); ?></body>'), saved);
    const server = await servePhp(output);
    closers.push(server.close);
    const page = await browser.newPage();
    assert.deepEqual(await searchFrom(page, server.url + 'about.php', 'orchard'), ['Apple orchard']);
    assert.match(page.url(), /about\.php\?q=orchard/);
    assert.equal(await page.textContent('h1'), 'Welcome – Café');
    assert.doesNotMatch(await page.textContent('body'), /include\(/, 'no PHP line is printed as text');
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });

  test('a page that submits to the search page', async () => {
    const output = vexora.build(site, { Script: { ScriptType: 2 } });
    insertBox(output, 'box.php', owner, 2, 0);
    const server = await servePhp(output);
    closers.push(server.close);
    const page = await browser.newPage();
    assert.deepEqual(await searchFrom(page, server.url + 'box.php', 'orchard'), ['Apple orchard']);
    assert.match(page.url(), /search\.php\?q=orchard/);
    await page.close();
  });
});
