'use strict';
// The page search box (psearchfunc.js) in headless Chromium, on a page
// carrying the inserted form block, from file:// and over HTTP.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { jsEscape, RESOURCES } = require('./lib/engine');
const { serveFolder, launch, tempDir } = require('./lib/harness');

const BLOCK = [
  '<!-- ********* BEGIN Vexora Code for page search engine ********* -->',
  '<form name="psearform" action="" onSubmit="psearch(document.psearform, parent.frames[\'self\']); return false">',
  '<p align="center">',
  '<input type="text" name="psearwords" size="30">&nbsp;<input type="submit" value="Search Page" ACCESSKEY="s">',
  '<br><font size=2>(Press "Alt+s" to search page automatically)</font>',
  '<p align="left">',
  '</form>',
  '<script LANGUAGE="JavaScript" src="psearchfunc.js"> </script>',
  '<!-- ********* END Vexora Code for page search engine ********* -->',
  '',
].join('\r\n');

const PAGE = `<html><head><title>Guide</title><style>.x { content: "garden"; }</style></head>
<BODY bgcolor="white">\r\n\r\n${BLOCK}\r\n
<h1>Garden guide</h1>
<p>Plant the <b>garden</b> in spring. A GARDEN needs water.</p>
<script>var hidden = "garden";</script>
<p>Roses and tulips grow in every garden bed.</p>
<div style="height:3000px"></div>
<p id="last">The last word: compost heap.</p>
</body></html>`;

let browser;
let server;
let dir;

before(async () => {
  browser = await launch();
  dir = tempDir('psearch');
  fs.writeFileSync(path.join(dir, 'guide.html'), PAGE);
  const source = fs.readFileSync(path.join(RESOURCES, 'Script', 'JS', 'psearchfunc.source.js'), 'utf8');
  fs.writeFileSync(path.join(dir, 'psearchfunc.js'), 'eval(unescape("' + jsEscape(source) + '"));');
  server = await serveFolder(dir);
});

after(async () => {
  await browser.close();
  await server.close();
});

for (const location of ['http', 'file']) {
  test(`finds, steps through and clears the hits (${location})`, async () => {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto((location === 'http' ? server.url : pathToFileURL(dir).href + '/') + 'guide.html');
    await page.fill('input[name=psearwords]', 'garden');
    await page.press('input[name=psearwords]', 'Enter');
    const state = () => page.evaluate(() => ({
      marks: [...document.querySelectorAll('mark.vxr-psearch')].map((m) => m.textContent),
      current: [...document.querySelectorAll('mark.vxr-psearch')].findIndex((m) => m.classList.contains('vxr-psearch-current')),
      status: document.querySelector('.vxr-psearch-status').textContent.trim(),
    }));
    // The heading, the bold word, the capitals and the bed; not the script, the style or the field.
    assert.deepEqual(await state(), { marks: ['Garden', 'garden', 'GARDEN', 'garden'], current: 0, status: '1/4' });
    await page.press('input[name=psearwords]', 'Enter');
    assert.equal((await state()).current, 1);
    for (let i = 0; i < 3; i++) await page.press('input[name=psearwords]', 'Enter');
    assert.deepEqual(await state(), { marks: ['Garden', 'garden', 'GARDEN', 'garden'], current: 0, status: '1/4' });

    await page.fill('input[name=psearwords]', 'compost heap');
    await page.press('input[name=psearwords]', 'Enter');
    assert.deepEqual(await state(), { marks: ['compost heap'], current: 0, status: '1/1' });
    assert.ok(await page.evaluate(() => {
      const r = document.getElementById('last').getBoundingClientRect();
      return r.top >= 0 && r.bottom <= window.innerHeight;
    }), 'the hit is scrolled into view');

    await page.fill('input[name=psearwords]', 'tulips spring');
    await page.press('input[name=psearwords]', 'Enter');
    assert.deepEqual((await state()).marks, ['spring', 'tulips']);

    await page.fill('input[name=psearwords]', 'nowhere');
    await page.press('input[name=psearwords]', 'Enter');
    assert.deepEqual(await state(), { marks: [], current: -1, status: '0/0' });
    assert.equal(await page.evaluate(() => document.body.innerHTML.includes('<mark')), false);
    assert.deepEqual(errors, []);
    await page.close();
  });
}
