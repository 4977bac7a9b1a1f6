'use strict';
// The PHP search engine served by `php -S` on 127.0.0.1, checked in
// headless Chromium: matching, ranking, escaping, paging and the window
// types the form targets give.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const { buildEngine } = require('./lib/engine');
const { servePhp, launch, tempDir } = require('./lib/harness');
const { pages, matchingCases } = require('./lib/pages');

let browser;
const servers = [];

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser.close();
  for (const s of servers) await s.close();
});

async function engine(options) {
  const dir = tempDir('php');
  buildEngine(dir, 'PHP', pages, options);
  const server = await servePhp(dir);
  servers.push(server);
  return { dir, url: server.url, server };
}

async function search(page, base, query) {
  await page.goto(base + 'search.php');
  await page.fill('#vxrQuery', query);
  await Promise.all([page.waitForNavigation(), page.press('#vxrQuery', 'Enter')]);
  await page.waitForSelector('.vxr-summary');
}

const titles = (page) => page.$$eval('.vxr-item .vxr-title', (els) => els.map((e) => e.textContent));

describe('sources', () => {
  const { readPhpSource } = require('./lib/engine');
  const sources = ['searchfunc.php', 'mysql/searchfuncmysql.php', 'searchcore.part.php'];

  test('stand inside the one PHP block of searchfunc.php', () => {
    for (const source of sources)
      assert.doesNotMatch(readPhpSource(source), /<\?php|\?>/, source);
  });

  test('both engines carry the whole search core', () => {
    const core = readPhpSource('searchcore.part.php');
    assert.ok(core.length > 10000);
    for (const source of sources.slice(0, 2)) {
      const text = readPhpSource(source);
      assert.ok(text.includes(core.replace(/\n$/, '')), source);
      assert.doesNotMatch(text, /\/\/@include/, source);
    }
  });
});

describe('matching', () => {
  for (const c of matchingCases) {
    test(c.name, async () => {
      const { url, server } = await engine(c.options);
      const page = await browser.newPage();
      await search(page, url, c.query);
      assert.deepEqual([...(await titles(page))].sort(), [...c.expect].sort(), `query ${c.query}`);
      assert.equal(await page.$eval('.vxr-count', (e) => e.textContent), `Found ${c.expect.length} item(s)`);
      assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal)/);
      await page.close();
    });
  }
});

describe('results', () => {
  let url;
  let server;
  before(async () => {
    ({ url, server } = await engine({}));
  });

  test('ranking and ties by FileID', async () => {
    const page = await browser.newPage();
    await search(page, url, 'kiwi');
    assert.deepEqual(await titles(page), ['Kiwi', 'Exotic fruit']);
    await search(page, url, 'walnut');
    assert.deepEqual(await page.$$eval('.vxr-item a.vxr-link', (els) => els.map((e) => e.getAttribute('href'))),
      ['twin/one.html', 'twin/two.html']);
    await search(page, url, 'pear');
    assert.deepEqual((await titles(page)).slice(0, 2), ['Pear variety 25', 'Pear variety 24']);
    await page.close();
  });

  test('highlighting, excerpt and the stored apostrophe shown as typed', async () => {
    const page = await browser.newPage();
    await search(page, url, 'orchard');
    assert.match(await page.$eval('.vxr-item .vxr-title', (e) => e.innerHTML), /<mark class="vxr-hit"[^>]*>orchard<\/mark>/);
    await search(page, url, 'needle');
    const excerpt = await page.$eval('.vxr-item .vxr-text', (e) => e.textContent);
    assert.ok(excerpt.includes('needle') && excerpt.startsWith('…') && excerpt.endsWith('…'), excerpt);
    await search(page, url, 'nobody');
    assert.match(await page.$eval('.vxr-item .vxr-text', (e) => e.textContent), /I don't\./);
    await page.close();
  });

  test('indexed markup and the query are escaped', async () => {
    const page = await browser.newPage();
    let dialogs = 0;
    page.on('dialog', (d) => { dialogs++; d.dismiss(); });
    await search(page, url, 'zebra');
    assert.equal(await page.$eval('.vxr-item .vxr-title', (e) => e.textContent), '<b>Bold</b> news & more');
    assert.equal(await page.$$eval('.vxr-results b, .vxr-results img', (els) => els.length), 0);
    await page.goto(url + 'search.php?q=%22%3E%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E');
    await page.waitForSelector('.vxr-summary');
    assert.equal(await page.$$eval('img', (els) => els.length), 0);
    assert.equal(await page.$eval('#vxrQuery', (e) => e.value), '"><img src=x onerror=alert(1)>');
    const response = await page.goto(url + 'search.php?q[]=x');
    assert.equal(response.status(), 200);
    assert.equal(dialogs, 0);
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal)/);
    await page.close();
  });

  test('excluded words named, paging through links', async () => {
    const page = await browser.newPage();
    await search(page, url, 'the pear');
    assert.deepEqual(await page.$$eval('.vxr-ignored', (els) => els.map((e) => e.textContent)), ['the']);
    assert.equal(await page.$eval('.vxr-count', (e) => e.textContent), 'Found 25 item(s)');
    await Promise.all([page.waitForNavigation(), page.click('.vxr-next')]);
    assert.equal(await page.$eval('.vxr-current', (e) => e.textContent), '2');
    assert.equal((await titles(page))[0], 'Pear variety 15');
    await Promise.all([page.waitForNavigation(), page.click('.vxr-pages a[href$="p=3"]')]);
    assert.equal((await titles(page)).length, 5);
    assert.equal(await page.$eval('#vxrQuery', (e) => e.value), 'the pear');
    await page.close();
  });
});

describe('options and windows', () => {
  test('links, parts and fonts', async () => {
    const { url } = await engine({ RootReplaceURL: 'https://www.example.com/', ChangeLinkCaseProp: 1,
      AddLinksParameters: 'from=search', LinkTarget: '_top', OutputResultInfo: 0, NoPoweredBy: 1,
      fonts: { ResultTitle: ['mytitle', 1, 3, 'Arial', 0, '#0000ff', 1] } });
    const page = await browser.newPage();
    await search(page, url, 'guide');
    await search(page, url, 'descriptor');
    assert.deepEqual(await page.$eval('.vxr-item a.vxr-link', (e) => [e.getAttribute('href'), e.getAttribute('target')]),
      ['https://www.example.com/docs/install-guide.html?from=search', '_top']);
    assert.equal(await page.$eval('.vxr-title', (e) => e.className), 'vxr-title mytitle');
    assert.equal(await page.$$eval('.vxr-info, .vxr-powered', (e) => e.length), 0);
    await page.close();
  });

  test('1: the form opens the results in a new window that can close', async () => {
    const { url } = await engine({ OutputWindowType: 1 });
    const page = await browser.newPage();
    await page.goto(url + 'search.php');
    assert.equal(await page.$eval('form[name=formSear]', (e) => e.getAttribute('target')), '_blank');
    assert.equal(await page.$$eval('iframe', (e) => e.length), 0);
    await page.fill('#vxrQuery', 'orchard');
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.press('#vxrQuery', 'Enter')]);
    await popup.waitForSelector('.vxr-summary');
    assert.deepEqual(await titles(popup), ['Apple orchard']);
    assert.ok(await popup.$eval('.vxr-close', (e) => !e.hidden));
    await page.close();
  });

  test('3: the results fill the iframe without a second search box', async () => {
    const { url } = await engine({ OutputWindowType: 3 });
    const page = await browser.newPage();
    await page.goto(url + 'search.php');
    await page.fill('#vxrQuery', 'orchard');
    await page.press('#vxrQuery', 'Enter');
    const frame = page.frame({ name: 'result' });
    await frame.waitForSelector('.vxr-summary');
    assert.deepEqual(await titles(frame), ['Apple orchard']);
    assert.ok(await frame.$eval('.vxr-searchbox', (e) => getComputedStyle(e).display === 'none'));
    assert.ok(await frame.$eval('.vxr-close', (e) => e.hidden));
    await page.close();
  });

  test('2: framesearch.html sends the results to the result frame', async () => {
    const { url } = await engine({ OutputWindowType: 2 });
    const page = await browser.newPage();
    await page.goto(url + 'framesearch.html');
    const form = page.frame({ name: 'search' });
    await form.waitForSelector('#vxrQuery');
    await form.fill('#vxrQuery', 'zebra');
    await form.press('#vxrQuery', 'Enter');
    const result = page.frame({ name: 'result' });
    await result.waitForSelector('.vxr-summary');
    assert.deepEqual(await titles(result), ['<b>Bold</b> news & more']);
    assert.ok(await form.$eval('.vxr-searchbox', (e) => getComputedStyle(e).display !== 'none'));
    await page.close();
  });
});

describe('web search when nothing is found', () => {
  const http = require('node:http');
  let web;
  before(async () => {
    // Stands for the public web search: records what it is asked.
    const asked = [];
    const server = http.createServer((req, res) => {
      const address = new URL(req.url, 'http://127.0.0.1');
      if (address.pathname === '/search') asked.push(address.searchParams.get('q'));
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<title>web search</title>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    web = { url: `http://127.0.0.1:${server.address().port}/search?q=`, asked };
    servers.push({ close: () => new Promise((r) => server.close(r)) });
  });

  test('the words go to InternetSearchURL', async () => {
    const { url, server } = await engine({ InternetSearchURL: web.url });
    const page = await browser.newPage();
    await search(page, url, '  zzqx "quoted" <b>&amp;  ');
    assert.equal(await page.$eval('.vxr-count', (e) => e.textContent), 'Found 0 item(s)');
    assert.equal(await page.$eval('.vxr-web', (e) => e.textContent), 'Search the web for zzqx "quoted" <b>&amp;');
    assert.equal(await page.$$eval('.vxr-results b', (e) => e.length), 0);
    assert.equal(await page.$eval('.vxr-web-link', (e) => e.getAttribute('href')),
      web.url + 'zzqx%20%22quoted%22%20%3Cb%3E%26amp%3B');
    await Promise.all([page.waitForURL(web.url + '*'), page.click('.vxr-web-link')]);
    assert.equal(web.asked.pop(), 'zzqx "quoted" <b>&amp;');
    await search(page, url, 'orchard');
    assert.equal(await page.$$eval('.vxr-web', (e) => e.length), 0);
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal)/);
    await page.close();
  });

  test('from the results iframe the web search takes the whole window', async () => {
    const { url } = await engine({ InternetSearchURL: web.url, OutputWindowType: 3 });
    const page = await browser.newPage();
    await page.goto(url + 'search.php');
    await page.fill('#vxrQuery', 'zzqx');
    await page.press('#vxrQuery', 'Enter');
    const frame = page.frame({ name: 'result' });
    await frame.waitForSelector('.vxr-web-link');
    await Promise.all([page.waitForURL(web.url + 'zzqx'), frame.click('.vxr-web-link')]);
    assert.equal(web.asked.pop(), 'zzqx');
    await page.close();
  });

  test('no web search configured, no link', async () => {
    const { url } = await engine({ InternetSearchURL: '' });
    const page = await browser.newPage();
    await search(page, url, 'zzqx');
    assert.equal(await page.$eval('.vxr-count', (e) => e.textContent), 'Found 0 item(s)');
    assert.equal(await page.$$eval('.vxr-web', (e) => e.length), 0);
    await page.close();
  });
});
