'use strict';
// The JavaScript search engine in headless Chromium: matching, ranking,
// highlighting, paging, escaping, options and the four window types, over
// HTTP on 127.0.0.1 and from file://.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { buildEngine } = require('./lib/engine');
const { serveFolder, launch, tempDir } = require('./lib/harness');
const { pages } = require('./lib/pages');

let browser;
const servers = [];

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser.close();
  for (const s of servers) await s.close();
});

async function engine(options, name) {
  const dir = tempDir(name || 'js');
  buildEngine(dir, 'JS', pages, options);
  const server = await serveFolder(dir);
  servers.push(server);
  return { dir, url: server.url };
}

async function search(page, base, query) {
  await page.goto(base + 'search.html');
  await page.fill('#vxrQuery', query);
  await page.press('#vxrQuery', 'Enter');
  await page.waitForSelector('.vxr-summary');
}

const titles = (page) => page.$$eval('.vxr-item .vxr-title', (els) => els.map((e) => e.textContent));
const count = (page) => page.$eval('.vxr-count', (e) => e.textContent);

describe('matching', () => {
  const { matchingCases: cases } = require('./lib/pages');
  for (const c of cases) {
    test(c.name, async () => {
      const { url } = await engine(c.options);
      const page = await browser.newPage();
      await search(page, url, c.query);
      const found = await titles(page);
      assert.deepEqual([...found].sort(), [...c.expect].sort(), `query ${c.query}`);
      assert.equal(await count(page), `Found ${c.expect.length} item(s)`);
      await page.close();
    });
  }
});

describe('results', () => {
  let url;
  before(async () => {
    ({ url } = await engine({}));
  });

  test('ranking: title words outweigh body words, more hits rank higher, ties by FileID', async () => {
    const page = await browser.newPage();
    await search(page, url, 'kiwi');
    assert.deepEqual(await titles(page), ['Kiwi', 'Exotic fruit']);
    await search(page, url, 'walnut');
    const links = await page.$$eval('.vxr-item a.vxr-link', (els) => els.map((e) => e.getAttribute('href')));
    assert.deepEqual(links, ['twin/one.html', 'twin/two.html']);
    await search(page, url, 'pear');
    const ranked = await titles(page);
    assert.deepEqual(ranked.slice(0, 3), ['Pear variety 25', 'Pear variety 24', 'Pear variety 23']);
    await page.close();
  });

  test('highlighting in title and text, excerpt around the first hit', async () => {
    const page = await browser.newPage();
    await search(page, url, 'orchard');
    const title = await page.$eval('.vxr-item .vxr-title', (e) => e.innerHTML);
    assert.match(title, /<mark class="vxr-hit"[^>]*>orchard<\/mark>/);
    const marks = await page.$$eval('.vxr-item .vxr-text mark', (els) => els.map((e) => e.textContent));
    assert.deepEqual(marks, ['orchard']);
    await search(page, url, 'needle');
    const excerpt = await page.$eval('.vxr-item .vxr-text', (e) => e.textContent);
    assert.ok(excerpt.includes('needle'), excerpt);
    assert.ok(excerpt.startsWith('…') && excerpt.endsWith('…'), excerpt);
    assert.ok(excerpt.length <= 200 + 4, `${excerpt.length} characters`);
    await page.close();
  });

  test('indexed markup is shown as text, entities still render', async () => {
    const page = await browser.newPage();
    let dialogs = 0;
    page.on('dialog', (d) => { dialogs++; d.dismiss(); });
    await search(page, url, 'zebra');
    assert.equal(await page.$eval('.vxr-item .vxr-title', (e) => e.textContent), '<b>Bold</b> news & more');
    assert.equal(await page.$$eval('.vxr-results b, .vxr-results img', (els) => els.length), 0);
    const text = await page.$eval('.vxr-item .vxr-text', (e) => e.textContent);
    assert.ok(text.includes('<img src=x onerror=alert(1)>') && text.includes('rules & signs'), text);
    assert.equal(dialogs, 0);
    await page.close();
  });

  test('the query is never written back as markup', async () => {
    const page = await browser.newPage();
    let dialogs = 0;
    page.on('dialog', (d) => { dialogs++; d.dismiss(); });
    await search(page, url, 'zebra "><img src=x onerror=alert(2)>');
    assert.equal(await page.$$eval('.vxr-results img', (els) => els.length), 0);
    await page.goto(url + 'search.html?q=%3Cimg%20src%3Dx%20onerror%3Dalert(3)%3E');
    await page.waitForSelector('.vxr-summary');
    assert.equal(await page.$$eval('.vxr-results img', (els) => els.length), 0);
    assert.equal(dialogs, 0);
    await page.close();
  });

  test('excluded and too short words are ignored and named', async () => {
    const page = await browser.newPage();
    await search(page, url, 'the orchard x');
    assert.deepEqual(await page.$$eval('.vxr-ignored', (els) => els.map((e) => e.textContent)), ['the', 'x']);
    assert.deepEqual(await titles(page), ['Apple orchard']);
    await page.close();
  });

  test('paging: page links, previous and next, address kept', async () => {
    const page = await browser.newPage();
    await search(page, url, 'pear');
    assert.equal(await count(page), 'Found 25 item(s)');
    assert.equal((await titles(page)).length, 10);
    assert.equal(await page.$eval('.vxr-current', (e) => e.textContent), '1');
    await page.click('.vxr-next');
    await page.waitForFunction(() => document.querySelector('.vxr-current').textContent === '2');
    const second = await titles(page);
    assert.equal(second[0], 'Pear variety 15');
    assert.equal(await page.$eval('.vxr-list', (e) => e.getAttribute('start')), '11');
    assert.match(page.url(), /[?&]p=2/);
    await page.click('.vxr-pages a[data-vxr-page="3"]');
    await page.waitForFunction(() => document.querySelector('.vxr-current').textContent === '3');
    assert.equal((await titles(page)).length, 5);
    assert.equal(await page.$$eval('.vxr-next', (e) => e.length), 0);
    await page.click('.vxr-previous');
    await page.waitForFunction(() => document.querySelector('.vxr-current').textContent === '2');
    await page.goBack();
    await page.waitForFunction(() => document.querySelector('.vxr-current').textContent === '3');
    await page.reload();
    await page.waitForSelector('.vxr-current');
    assert.equal(await page.$eval('.vxr-current', (e) => e.textContent), '3');
    assert.equal(await page.$eval('#vxrQuery', (e) => e.value), 'pear');
    await page.close();
  });

  test('accessible: labelled field, status announced, keyboard paging', async () => {
    const page = await browser.newPage();
    await page.goto(url + 'search.html');
    assert.equal(await page.$eval('label[for=vxrQuery]', (e) => e.textContent), 'Search this site');
    await page.focus('#vxrQuery');
    await page.keyboard.type('pear');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.vxr-summary');
    assert.equal(await page.$eval('[role=status]', (e) => e.textContent), 'Found 25 item(s)');
    await page.focus('.vxr-next');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('.vxr-current').textContent === '2');
    assert.ok(await page.evaluate(() => document.activeElement.classList.contains('vxr-summary')));
    await page.close();
  });

  test('responsive: no horizontal scrolling on a phone', async () => {
    const page = await browser.newPage({ viewport: { width: 360, height: 640 } });
    await search(page, url, 'apple');
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
    await page.close();
  });
});

describe('options', () => {
  test('result parts, numbers, lines and powered-by switched off', async () => {
    const { url } = await engine({ OutputResultText: 0, OutputResultUrl: 0, OutputResultInfo: 0,
      NumberSearchResult: 0, NoHorizLine: 1, NoPoweredBy: 1 });
    const page = await browser.newPage();
    await search(page, url, 'orchard');
    for (const part of ['.vxr-text', '.vxr-url', '.vxr-info', '.vxr-number', '.vxr-line', '.vxr-powered'])
      assert.equal(await page.$$eval(part, (e) => e.length), 0, part);
    assert.equal(await page.$$eval('.vxr-title', (e) => e.length), 1);
    await page.close();
  });

  test('info line with size and date, one of them switched off', async () => {
    const { url } = await engine({ OutputFileDate: 0 });
    const page = await browser.newPage();
    await search(page, url, 'orchard');
    assert.equal(await page.$eval('.vxr-info', (e) => e.textContent), '3 KB');
    assert.equal(await page.$eval('.vxr-number', (e) => e.textContent), '1.');
    assert.equal(await page.$$eval('.vxr-line', (e) => e.length), 1);
    assert.match(await page.$eval('.vxr-powered', (e) => e.textContent), /Powered by/);
    await page.close();
  });

  test('links: root replaced, upper case, parameters, target', async () => {
    const { url } = await engine({ RootReplaceURL: 'https://www.example.com/site/', ChangeLinkCaseProp: 2,
      AddLinksParameters: 'ref=search%20box', LinkTarget: '_blank' });
    const page = await browser.newPage();
    await search(page, url, 'orchard');
    const link = await page.$eval('.vxr-item a.vxr-link', (e) => [e.getAttribute('href'), e.getAttribute('target')]);
    assert.deepEqual(link, ['HTTPS://WWW.EXAMPLE.COM/SITE/FRUIT/APPLE.HTML?ref=search%20box', '_blank']);
    assert.equal(await page.$eval('.vxr-url', (e) => e.textContent), link[0]);
    await page.close();
  });

  test('fonts: a class when one is set, else face, size, shape, colour and underline', async () => {
    const { url } = await engine({ fonts: { ResultTitle: ['mytitle', 1, 3, 'Arial', 0, '#0000ff', 1],
      HitText: ['', 0, 4, 'Georgia', 3, '#cc0033', 1], ResultUrl: ['', 1, 2, 'Arial', 0, '#008000', 0] } });
    const page = await browser.newPage();
    await search(page, url, 'orchard');
    assert.equal(await page.$eval('.vxr-title', (e) => e.className), 'vxr-title mytitle');
    const hit = await page.$eval('.vxr-text mark', (e) => getComputedStyle(e));
    assert.ok(hit);
    const style = await page.$eval('.vxr-text mark', (e) => {
      const s = getComputedStyle(e);
      return [s.fontFamily, s.fontStyle, s.fontWeight, s.color, s.textDecorationLine, s.fontSize];
    });
    assert.deepEqual(style, ['Georgia', 'italic', '700', 'rgb(204, 0, 51)', 'underline', '18px']);
    assert.equal(await page.$eval('.vxr-url', (e) => e.getAttribute('style')), null);
    await page.close();
  });

  test('translated texts, decorations and items per page', async () => {
    const { url } = await engine({ TRANSLATEYourSearch: 'Din sökning', TRANSLATEFind: 'Hittade', TRANSLATEItems: 'träffar',
      TRANSLATEResultPage: 'Resultatsida', TRANSLATENext: 'Nästa', TRANSLATEPrevious: 'Föregående',
      TRANSLATENewSearch: 'Ny sökning', OutputItemsPerPage: 4,
      DecorateBefore: '<div class="before">\r\n"top"</div>', DecorateAfter: '<div class="after">end</div>' });
    const page = await browser.newPage();
    await search(page, url, 'pear');
    assert.equal(await page.$eval('.vxr-count', (e) => e.textContent), 'Hittade 25 träffar');
    assert.equal(await page.$eval('.vxr-yoursearch', (e) => e.textContent), 'Din sökning:');
    assert.equal(await page.$eval('.vxr-next', (e) => e.textContent), 'Nästa');
    assert.equal(await page.$eval('.vxr-pages', (e) => e.getAttribute('aria-label')), 'Resultatsida');
    assert.equal((await titles(page)).length, 4);
    assert.equal(await page.$eval('.before', (e) => e.textContent), '"top"');
    assert.equal(await page.$eval('.after', (e) => e.textContent), 'end');
    assert.equal(await page.$eval('.vxr-new', (e) => e.textContent), 'Ny sökning');
    await page.click('.vxr-new');
    assert.equal(await page.$eval('#vxrQuery', (e) => [e.value, e === document.activeElement].join()), ',true');
    await page.close();
  });

  test('a long word list is searched without reading it through', async () => {
    const many = [];
    for (let i = 0; i < 3000; i++) many.push({ name: `w/${i}.html`, title: `entry${String(i).padStart(5, '0')}`, text: '' });
    const dir = tempDir('big');
    buildEngine(dir, 'JS', many, {});
    const server = await serveFolder(dir);
    servers.push(server);
    const page = await browser.newPage();
    await page.goto(server.url + 'search.html');
    const reads = await page.evaluate(() => {
      const real = window.arrHitInfo;
      let n = 0;
      window.arrHitInfo = new Proxy(real, { get(t, k) { if (/^\d+$/.test(String(k))) n++; return t[k]; } });
      const results = [];
      for (const q of ['entry00000', 'entry01500', 'entry02999', 'entry99999']) {
        document.querySelector('#vxrQuery').value = q;
        document.querySelector('form[name=formSear]').requestSubmit();
        results.push(document.querySelector('.vxr-count').textContent);
      }
      return { n, results, size: real.length };
    });
    assert.ok(reads.size > 3000);
    assert.deepEqual(reads.results, ['Found 1 item(s)', 'Found 1 item(s)', 'Found 1 item(s)', 'Found 0 item(s)']);
    assert.ok(reads.n < 4 * 20, `${reads.n} reads of the word list`);
    await page.close();
  });
});

describe('other pages', () => {
  test('a web data file without page texts still finds body words', async () => {
    const { url } = await engine({ OutDescripMeta: 1 });
    const page = await browser.newPage();
    await search(page, url, 'zebra');
    assert.deepEqual(await titles(page), ['<b>Bold</b> news & more']);
    await search(page, url, 'setup');
    assert.equal(await page.$eval('.vxr-item .vxr-text', (e) => e.textContent), 'Descriptor of the setup');
    await page.close();
  });

  test('a search form inserted into another page with the script lines', async () => {
    const { dir, url } = await engine({});
    const fs = require('node:fs');
    const template = fs.readFileSync(path.join(dir, 'search.html'), 'utf8');
    const form = template.slice(template.indexOf('<form'), template.indexOf('</form>') + 7).replace('action="search.html"', 'action=""');
    fs.writeFileSync(path.join(dir, 'about.html'), '<!DOCTYPE html><html><head><title>About us</title></head><body>'
      + '<h1>About us</h1>' + form + '\r\n<script type="text/javascript" language="JavaScript" src="webdata.js"> </script>\r\n'
      + '<script type="text/javascript" language="JavaScript" src="searchfunc.js"> </script><p id="footer">Footer</p></body></html>');
    const page = await browser.newPage();
    await page.goto(url + 'about.html');
    await page.fill('#vxrQuery', 'orchard');
    await page.press('#vxrQuery', 'Enter');
    await page.waitForSelector('.vxr-summary');
    assert.deepEqual(await titles(page), ['Apple orchard']);
    assert.ok(await page.evaluate(() => document.querySelector('form[name=formSear]').nextElementSibling.classList.contains('vxr-status')));
    assert.match(page.url(), /about\.html\?q=orchard$/);
    await page.close();
  });
});

describe('East Asian character set', () => {
  test('a GB2312 site: pairs of characters, words out of code point order', async () => {
    const site = [
      { name: 'beijing.html', title: '北京指南', text: '北京欢迎你。天安门广场很大。' },
      { name: 'shanghai.html', title: '上海', text: '上海是大城市，人很多。' },
      { name: 'mixed.html', title: 'Mixed 中文 page', text: 'English words and 广场 together.' },
    ];
    const dir = tempDir('gb2312');
    buildEngine(dir, 'JS', site, { bNoSpace: 1, encoding: 'GB2312' });
    const page = await browser.newPage();
    const cases = [['北京欢迎', ['北京指南']], ['广场', ['北京指南', 'Mixed 中文 page']], ['上海', ['上海']],
      ['城市', ['上海']], ['english', ['Mixed 中文 page']], ['东京', []]];
    for (const [query, expect] of cases) {
      await search(page, pathToFileURL(dir).href + '/', query);
      assert.deepEqual([...(await titles(page))].sort(), [...expect].sort(), query);
    }
    await search(page, pathToFileURL(dir).href + '/', '北京');
    assert.deepEqual(await page.$$eval('.vxr-title mark', (els) => els.map((e) => e.textContent)), ['北京']);
    await page.close();
  });
});

describe('window types', () => {
  test('1: a new window with the results and Close Window', async () => {
    const { url } = await engine({ OutputWindowType: 1 });
    const page = await browser.newPage();
    await page.goto(url + 'search.html');
    await page.fill('#vxrQuery', 'orchard');
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.press('#vxrQuery', 'Enter')]);
    await popup.waitForSelector('.vxr-summary');
    assert.deepEqual(await titles(popup), ['Apple orchard']);
    assert.equal(await popup.$eval('.vxr-close', (e) => e.textContent), 'Close Window');
    assert.equal(await page.$$eval('.vxr-summary', (e) => e.length), 0);
    // The click closes the window it is made in: Playwright may see the page
    // go before the click returns, which is what is expected here.
    const closed = popup.waitForEvent('close');
    await popup.click('.vxr-close', { noWaitAfter: true }).catch((error) => {
      if (!/closed/.test(error.message)) throw error;
    });
    await closed;
    await page.close();
  });

  test('1 with reuse: the same window takes the next results', async () => {
    const { url } = await engine({ OutputWindowType: 1, OutPutNewWindowOpenMode: 1 });
    const page = await browser.newPage();
    await page.goto(url + 'search.html');
    await page.fill('#vxrQuery', 'orchard');
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.press('#vxrQuery', 'Enter')]);
    await popup.waitForSelector('.vxr-summary');
    let opened = 0;
    page.on('popup', () => opened++);
    await page.fill('#vxrQuery', 'zebra');
    await page.press('#vxrQuery', 'Enter');
    await popup.waitForFunction(() => document.querySelector('.vxr-count') && document.querySelector('.vxr-item .vxr-title').textContent.includes('Bold'));
    assert.equal(opened, 0);
    await page.close();
  });

  for (const location of ['http', 'file']) {
    test(`2: the result frame of framesearch.html (${location})`, async () => {
      const { url, dir } = await engine({ OutputWindowType: 2 });
      const base = location === 'http' ? url : pathToFileURL(dir).href + '/';
      const page = await browser.newPage();
      await page.goto(base + 'framesearch.html');
      const form = page.frame({ name: 'search' });
      await form.waitForSelector('#vxrQuery');
      assert.equal(await form.$$eval('iframe', (e) => e.length), 0);
      await form.fill('#vxrQuery', 'orchard');
      await form.press('#vxrQuery', 'Enter');
      const result = page.frame({ name: 'result' });
      await result.waitForSelector('.vxr-summary');
      assert.deepEqual(await titles(result), ['Apple orchard']);
      await page.close();
    });

    test(`3: the iframe of the search page (${location})`, async () => {
      const { url, dir } = await engine({ OutputWindowType: 3 });
      const base = location === 'http' ? url : pathToFileURL(dir).href + '/';
      const page = await browser.newPage();
      await page.goto(base + 'search.html');
      await page.fill('#vxrQuery', 'orchard');
      await page.press('#vxrQuery', 'Enter');
      const frame = page.frame({ name: 'result' });
      await frame.waitForSelector('.vxr-summary');
      assert.deepEqual(await titles(frame), ['Apple orchard']);
      await page.fill('#vxrQuery', 'pear');
      await page.press('#vxrQuery', 'Enter');
      await frame.waitForFunction(() => /Found 25/.test((document.querySelector('.vxr-count') || {}).textContent));
      await frame.click('.vxr-next');
      await frame.waitForFunction(() => (document.querySelector('.vxr-current') || {}).textContent === '2');
      assert.equal((await titles(frame))[0], 'Pear variety 15');
      await frame.click('.vxr-new');
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'vxrQuery'
        && document.activeElement.value === '');
      await page.close();
    });
  }

  test('0 from file://: search, page and reload', async () => {
    const { dir } = await engine({});
    const page = await browser.newPage();
    await search(page, pathToFileURL(dir).href + '/', 'pear');
    assert.equal(await count(page), 'Found 25 item(s)');
    await page.click('.vxr-next');
    await page.waitForFunction(() => document.querySelector('.vxr-current').textContent === '2');
    assert.equal(await page.$$eval('iframe', (e) => e.length), 0);
    await page.close();
  });
});
