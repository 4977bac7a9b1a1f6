'use strict';
// Search engines built by vexora itself from the fixture site (set
// VEXORA_BINARY and VEXORA_STAGED_RESOURCES): the JavaScript engine from
// file:// and over HTTP, the PHP engine under php -S, and PHP over MariaDB;
// and the order of their results.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { serveFolder, servePhp, launch, startMariaDb, tempDir, installedMatchesWebData } = require('./lib/harness');
const { pages, matchingCases } = require('./lib/pages');
const vexora = require('./lib/vexora');

const skip = vexora.available ? false : 'VEXORA_BINARY and VEXORA_STAGED_RESOURCES not set';
// Options of the shared cases by their section in Options.ini.
const SECTIONS = { MatchingStrategy: 'Search', SearchStrategy: 'Search', MatchCaseSensitive: 'Search',
  OutputItemsPerPage: 'Output Advanced', OutputWindowType: 'Output Advanced' };

function sections(options, script) {
  const out = { Script: { ...script } };
  for (const [key, value] of Object.entries(options)) {
    out[SECTIONS[key]] = out[SECTIONS[key]] || {};
    out[SECTIONS[key]][key] = value;
  }
  return out;
}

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

const titles = (page) => page.$$eval('.vxr-item .vxr-title', (els) => els.map((e) => e.textContent));

async function query(page, url, words) {
  await page.goto(url + '?q=' + encodeURIComponent(words));
  await page.waitForSelector('.vxr-summary');
  return titles(page);
}

describe('JavaScript engine built by vexora', { skip }, () => {
  for (const c of matchingCases) {
    test(c.name, async () => {
      const output = vexora.build(site, sections(c.options, { ScriptType: 0 }));
      const page = await browser.newPage();
      const found = await query(page, pathToFileURL(output).href + 'search.html', c.query);
      assert.deepEqual([...found].sort(), [...c.expect].sort(), c.query);
      await page.close();
    });
  }

  test('over HTTP: ranking, paging, escaping, the iframe', async () => {
    const output = vexora.build(site, sections({ OutputWindowType: 3 }, { ScriptType: 0 }));
    const server = await serveFolder(output);
    closers.push(server.close);
    const page = await browser.newPage();
    await page.goto(server.url + 'search.html');
    await page.fill('#vxrQuery', 'pear');
    await page.press('#vxrQuery', 'Enter');
    const frame = page.frame({ name: 'result' });
    await frame.waitForSelector('.vxr-summary');
    assert.equal(await frame.textContent('.vxr-count'), 'Found 25 item(s)');
    assert.deepEqual((await titles(frame)).slice(0, 2), ['Pear variety 25', 'Pear variety 24']);
    await frame.click('.vxr-next');
    await frame.waitForFunction(() => (document.querySelector('.vxr-current') || {}).textContent === '2');
    const zebra = await query(frame, server.url + 'result.html', 'zebra');
    assert.deepEqual(zebra, ['<b>Bold</b> news &amp; more'.replace('&amp;', '&')]);
    assert.equal(await frame.$$eval('.vxr-results b', (e) => e.length), 0);
    await page.close();
  });
});

describe('PHP engine built by vexora', { skip }, () => {
  test('answers the shared queries', async () => {
    const page = await browser.newPage();
    for (const c of matchingCases) {
      const output = vexora.build(site, sections(c.options, { ScriptType: 2 }));
      const server = await servePhp(output);
      const found = await query(page, server.url + 'search.php', c.query);
      assert.deepEqual([...found].sort(), [...c.expect].sort(), c.name);
      assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/, c.name);
      await server.close();
    }
    await page.close();
  });

  test('over MariaDB', async () => {
    const db = await startMariaDb();
    closers.push(db.stop);
    const output = vexora.build(site, { Script: { ScriptType: 2, UseDatabaseSearch: 1, DatabaseType: 1,
      MySQLHost: `localhost:${db.socket}`, MySQLUser: 'root' } });
    assert.ok(fs.existsSync(path.join(output, 'readme.txt')));
    execFileSync('php', ['installdb.php'], { cwd: output });
    const server = await servePhp(output);
    closers.push(server.close);
    const page = await browser.newPage();
    assert.deepEqual(await query(page, server.url + 'search.php', 'orchard'), ['Apple orchard']);
    assert.deepEqual((await query(page, server.url + 'search.php', 'pear')).slice(0, 2), ['Pear variety 25', 'Pear variety 24']);
    // Quotes and SQL are words like any other: the apple pages, and the tables unchanged.
    assert.deepEqual((await query(page, server.url + 'search.php', "apple' OR 1=1 --")).sort(),
      ['Apple orchard', 'Banana split', 'Colour question']);
    assert.equal(db.sql('SELECT COUNT(*) FROM VXRWebDataDB.VXRTableIndexData').trim(), String(pages.length));
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });
});

describe('PHP engine of a GB2312 site built by vexora', { skip }, () => {
  const http = require('node:http');
  const gb2312 = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GB2312'], { input: text });

  test('is sent as GB2312 and offers the words to the web search in UTF-8', async () => {
    const chinese = tempDir('gb2312-site');
    for (const [name, title, text] of [['fruit.html', '苹果园', '山上的苹果园很大。'], ['pear.html', '梨子', '梨子很甜。']]) {
      fs.writeFileSync(path.join(chinese, name), gb2312('<html><head><meta http-equiv="Content-Type" '
        + `content="text/html; charset=gb2312"><title>${title}</title></head><body>\n<p>${text}</p>\n</body></html>\n`));
    }
    // Stands for the public web search: records what it is asked.
    const asked = [];
    const web = http.createServer((req, res) => {
      const address = new URL(req.url, 'http://127.0.0.1');
      if (address.pathname === '/search') asked.push(address.searchParams.get('q'));
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<title>web search</title>');
    });
    await new Promise((resolve) => web.listen(0, '127.0.0.1', resolve));
    closers.push(() => new Promise((r) => web.close(r)));
    const webUrl = `http://127.0.0.1:${web.address().port}/search?q=`;

    const output = vexora.build(chinese, { Script: { ScriptType: 2, SelCodePage: 8 } }, { Customize: { WebSearchURL: webUrl } });
    assert.match(fs.readFileSync(path.join(output, 'search.php'), 'latin1'),
      /^<\?php header\('Content-Type: text\/html; charset=gb2312'\); \?>\r\n/);
    const server = await servePhp(output);
    closers.push(server.close);
    const page = await browser.newPage();
    const response = await page.goto(server.url + 'search.php');
    assert.equal(response.headers()['content-type'], 'text/html; charset=gb2312');
    // Typed into the form, the words travel in the page's character set.
    for (const [words, expect] of [['苹果', ['苹果园']], ['梨子', ['梨子']], ['香蕉', []]]) {
      await page.fill('#vxrQuery', words);
      await Promise.all([page.waitForNavigation(), page.press('#vxrQuery', 'Enter')]);
      await page.waitForSelector('.vxr-summary');
      // The stored titles of this site end in blanks, which the page does not show.
      assert.deepEqual((await titles(page)).map((title) => title.trimEnd()), expect, words);
      assert.equal(await page.$eval('#vxrQuery', (e) => e.value), words);
    }
    assert.equal(await page.$eval('.vxr-web', (e) => e.textContent), 'Search the web for 香蕉');
    assert.equal(await page.$eval('.vxr-web-link', (e) => e.getAttribute('href')), webUrl + encodeURIComponent('香蕉'));
    await Promise.all([page.waitForURL(webUrl + '*'), page.click('.vxr-web-link')]);
    assert.deepEqual(asked, ['香蕉']);
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });
});

describe('documents of a site built by vexora', { skip }, () => {
  test('are found by their words in the JavaScript and PHP engines, under their own titles', async () => {
    const fixtures = path.join(__dirname, '..', 'fixtures', 'documents');
    const docs = tempDir('docs');
    for (const name of ['sample.pdf', 'japanese.pdf', 'sample.docx', 'sample.odt', 'sample.doc']) {
      fs.copyFileSync(path.join(fixtures, name), path.join(docs, name));
    }
    const page = await browser.newPage();
    const cases = [
      ['quillberry', ['Baker\'s Guide to Sourdough']],
      ['ふわもちり', ['パン屋の手帖']],
      ['glimmerwick', ['Candle Workshop Handbook']],
      ['thistlecrumb', ['Thistle Garden Diary']],
      ['marzipanic', ['sample']],
    ];
    const js = vexora.build(docs, { Script: { ScriptType: 0 }, Index: { GetDocProperty: 1 } });
    for (const [word, expect] of cases) {
      assert.deepEqual(await query(page, pathToFileURL(js).href + 'search.html', word), expect, word);
    }
    const php = vexora.build(docs, { Script: { ScriptType: 2 }, Index: { GetDocProperty: 1 } });
    const server = await servePhp(php);
    closers.push(server.close);
    for (const [word, expect] of cases) {
      assert.deepEqual(await query(page, server.url + 'search.php', word), expect, word);
    }
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });
});

describe('a site of 70,000 words built by vexora', { skip }, () => {
  test('is searched by the JavaScript engine and by PHP under a 128M memory limit', async () => {
    // Browsers refuse a call of more than about 65,000 arguments; the word
    // list must not be one.
    const name = (n) => 'q' + n.toString(26).replace(/./g, (d) => String.fromCharCode(97 + parseInt(d, 26)));
    const big = [];
    for (let p = 0; p < 700; p++) {
      const words = Array.from({ length: 100 }, (_, i) => name(p * 100 + i)).join(' ');
      big.push({ name: `p${p}.html`, title: `Page ${p}`, keywords: '', description: '', text: words });
    }
    const large = vexora.writeSite(big);
    const page = await browser.newPage();
    const cases = [[name(0), ['Page 0']], [name(69999), ['Page 699']], [`${name(35012)} ${name(35099)}`, ['Page 350']]];
    const js = vexora.build(large, { Script: { ScriptType: 0 } });
    for (const [words, expect] of cases) {
      assert.deepEqual(await query(page, pathToFileURL(js).href + 'search.html', words), expect, words);
    }
    const php = vexora.build(large, { Script: { ScriptType: 2 } });
    const server = await servePhp(php, {}, ['-d', 'memory_limit=128M']);
    closers.push(server.close);
    for (const [words, expect] of cases) {
      assert.deepEqual(await query(page, server.url + 'search.php', words), expect, words);
    }
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });
});

describe('split search data built by vexora', { skip }, () => {
  // The result HTML with the address of the output folder, which differs per build, left out.
  const html = async (page, base) => (await page.$eval('.vxr-results', (e) => e.innerHTML)).split(base).join('');
  // Every search option and paging answer the same, to the byte, from one file and from parts.
  const cases = [...matchingCases, { name: 'ranking, second page', options: {}, query: 'pear', p: 2 }];

  test('answers as one file does, in the JavaScript engine from disk and in PHP', async () => {
    const page = await browser.newPage();
    for (const c of cases) {
      const shown = {};
      for (const split of [1, 2]) {
        const built = sections(c.options, { ScriptType: 0 });
        built.Output = { OutputSplitData: split };
        const js = vexora.build(site, built);
        assert.equal(fs.existsSync(path.join(js, 'webdata-w0.js')), split === 2, c.name);
        const base = pathToFileURL(js).href;
        await page.goto(base + 'search.html?q=' + encodeURIComponent(c.query) + (c.p ? '&p=' + c.p : ''));
        await page.waitForSelector('.vxr-summary');
        const php = vexora.build(site, { ...built, Script: { ScriptType: 2 } });
        const server = await servePhp(php);
        const answer = await fetch(server.url + 'search.php?q=' + encodeURIComponent(c.query) + (c.p ? '&p=' + c.p : ''));
        const text = await answer.text();
        await server.close();
        assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/, c.name);
        shown[split] = { js: await html(page, base), php: text.slice(text.indexOf('<div class="vxr-results"')) };
      }
      assert.equal(shown[2].js, shown[1].js, c.name);
      assert.equal(shown[2].php, shown[1].php, c.name);
      assert.match(shown[2].js, /vxr-summary/, c.name);
    }
    await page.close();
  });

  test('a large site: a search loads a few parts, and PHP answers within a small memory limit', async () => {
    const name = (n) => 'q' + n.toString(26).replace(/./g, (d) => String.fromCharCode(97 + parseInt(d, 26)));
    const big = [];
    for (let p = 0; p < 700; p++) {
      const words = Array.from({ length: 100 }, (_, i) => name(p * 100 + i)).join(' ');
      // Named in the order of the folder walk, which gives the FileIDs.
      // The descriptions make the records without texts fill more than one file.
      big.push({ name: `p${String(p).padStart(3, '0')}.html`, title: `Page ${p}`, keywords: '',
        description: 'about this page '.repeat(14),
        text: `common ${p < 10 ? 'firstten ' : ''}${words}` });
    }
    const large = vexora.writeSite(big);
    const cases = [[name(0), ['Page 0']], [name(69999), ['Page 699']], [`${name(35012)} ${name(35099)}`, ['Page 350']]];
    const js = vexora.build(large, { Script: { ScriptType: 0 }, Output: { OutputSplitData: 2 } });
    const parts = fs.readdirSync(js).filter((f) => /^webdata-[wpt]\d+\.js$/.test(f));
    const shards = parts.filter((f) => f.startsWith('webdata-w')).length;
    const chunks = parts.filter((f) => f.startsWith('webdata-p')).length;
    assert.ok(shards > 3 && chunks > 3, `${shards} word files, ${chunks} page files`);
    const server = await serveFolder(js);
    closers.push(server.close);
    const page = await browser.newPage();
    for (const base of [pathToFileURL(js).href, server.url]) {
      for (const [words, expect] of cases) {
        assert.deepEqual(await query(page, base + 'search.html', words), expect, words);
      }
    }
    // Over HTTP a search fetches the file of its word and the page files of the results shown
    // (one for ten pages that stand together), and never the records without texts.
    for (const [word, count, most] of [['firstten', 10, 1], ['common', 700, chunks]]) {
      const fetched = [];
      const seen = (request) => { if (/webdata-/.test(request.url())) fetched.push(request.url()); };
      page.on('request', seen);
      await page.goto(server.url + 'search.html');
      await page.fill('#vxrQuery', word);
      await page.press('#vxrQuery', 'Enter');
      await page.waitForSelector('.vxr-summary');
      page.off('request', seen);
      assert.equal(await page.textContent('.vxr-count'), `Found ${count} item(s)`);
      assert.equal(fetched.filter((u) => /webdata-w/.test(u)).length, 1, fetched.join(' '));
      assert.ok(fetched.filter((u) => /webdata-p/.test(u)).length <= most, fetched.join(' '));
      assert.equal(fetched.filter((u) => /webdata-t/.test(u)).length, 0);
    }
    // A search of the titles reads every file of records without texts, which
    // are fewer than the files of pages, and no word file.
    const titles = vexora.build(large, { Script: { ScriptType: 0 }, Output: { OutputSplitData: 2 },
      Search: { SearchStrategy: 1 } });
    const textless = fs.readdirSync(titles).filter((f) => /^webdata-t\d+\.js$/.test(f)).length;
    assert.ok(textless > 1 && textless < chunks, `${textless} files without texts, ${chunks} page files`);
    const titleServer = await serveFolder(titles);
    closers.push(titleServer.close);
    const fetched = [];
    page.on('request', (request) => { if (/webdata-/.test(request.url())) fetched.push(request.url()); });
    assert.deepEqual(await query(page, titleServer.url + 'search.html', '350'), ['Page 350']);
    assert.equal(fetched.filter((u) => /webdata-t/.test(u)).length, textless, fetched.join(' '));
    assert.equal(fetched.filter((u) => /webdata-w/.test(u)).length, 0, fetched.join(' '));
    await page.close();

    // One file needs more memory than PHP is given here; the parts do not.
    const limit = ['-d', 'memory_limit=8M'];
    const one = await servePhp(vexora.build(large, { Script: { ScriptType: 2 }, Output: { OutputSplitData: 1 } }), {}, limit);
    const failed = await (await fetch(one.url + 'search.php?q=' + name(0))).text();
    await one.close();
    assert.doesNotMatch(failed, /Page 0/);
    const php = await servePhp(vexora.build(large, { Script: { ScriptType: 2 } , Output: { OutputSplitData: 2 } }), {}, limit);
    closers.push(php.close);
    const web = await browser.newPage();
    for (const [words, expect] of cases) {
      assert.deepEqual(await query(web, php.url + 'search.php', words), expect, words);
    }
    assert.doesNotMatch(php.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    const phpTitles = await servePhp(vexora.build(large, { Script: { ScriptType: 2 }, Output: { OutputSplitData: 2 },
      Search: { SearchStrategy: 1 } }), {}, limit);
    closers.push(phpTitles.close);
    assert.deepEqual(await query(web, phpTitles.url + 'search.php', '350'), ['Page 350']);
    assert.doesNotMatch(phpTitles.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await web.close();
  });
});

describe('a site of 20,000 pages over MariaDB', { skip }, () => {
  test('installs in small batches within a 32M memory limit, twice, and answers', async () => {
    const vocabulary = 'river stone maple cedar lantern harbor meadow canyon willow ember quartz falcon'.split(' ');
    const site = [];
    for (let p = 0; p < 20000; p++) {
      const text = Array.from({ length: 300 }, (_, i) => vocabulary[(p + i) % vocabulary.length]).join(' ');
      site.push({ name: `d${Math.floor(p / 1000)}/p${p}.html`, title: `Page ${p}`, keywords: '', description: '',
        text: `${text} unique${p}x` });
    }
    const db = await startMariaDb();
    closers.push(db.stop);
    const output = vexora.build(vexora.writeSite(site), { Script: { ScriptType: 2, UseDatabaseSearch: 1, DatabaseType: 1,
      MySQLHost: `localhost:${db.socket}`, MySQLUser: 'root' } });
    // Included whole, this data file would need several times the limit.
    assert.ok(fs.statSync(path.join(output, 'webdata.php')).size > 24 * 1024 * 1024);
    const install = () => execFileSync('php', ['-d', 'memory_limit=32M', 'installdb.php'], { cwd: output }).toString();
    const first = install();
    assert.match(first, /Loading the index: 50%/);
    assert.match(first, /Installed 20000 pages into VXRTableIndexData and \d+ word rows/);
    const counts = () => db.sql('SELECT (SELECT COUNT(*) FROM VXRWebDataDB.VXRTableIndexData),'
      + ' (SELECT COUNT(*) FROM VXRWebDataDB.VXRTableWordList), (SELECT TotalFiles FROM VXRWebDataDB.VXRTableIndexData_info)').trim();
    const before = counts();
    install();
    assert.equal(counts(), before);
    assert.equal(before.split('\t')[2], '20000');
    assert.equal(db.sql('SHOW TABLES FROM VXRWebDataDB').trim().split('\n').sort().join(' '),
      'VXRTableIndexData VXRTableIndexData_info VXRTableWordList');
    assert.equal(installedMatchesWebData(output), 'same');

    const server = await servePhp(output, {}, ['-d', 'memory_limit=128M']);
    closers.push(server.close);
    const page = await browser.newPage();
    assert.deepEqual(await query(page, server.url + 'search.php', 'unique12345x'), ['Page 12345']);
    assert.deepEqual(await query(page, server.url + 'search.php', 'unique0x unique19999x'), []);
    await query(page, server.url + 'search.php', 'falcon');
    assert.equal(await page.textContent('.vxr-count'), 'Found 20000 item(s)');
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });
});

// How the engines order their results: a page titled as the query before long
// pages that repeat its words, words standing together before words far apart,
// other forms of a word, character references and no-break spaces read as the
// visitor reads them; and the JavaScript, PHP and MariaDB engines giving the
// same order for the same query.
const filler = (n) => 'Other words of the manual fill this line. '.repeat(n);
const rankingPages = [
  { name: 'sql-vacuum.html', title: 'VACUUM', keywords: '', description: '',
    text: 'VACUUM reclaims storage occupied by dead tuples.', size: 1 },
  { name: 'maintenance.html', title: 'Routine database maintenance', keywords: '', description: '',
    text: (filler(5) + 'Run vacuum often; vacuum keeps tables small. ').repeat(12), size: 12 },
  { name: 'routine-vacuuming.html', title: 'Routine Vacuuming', keywords: '', description: '',
    text: filler(20) + 'Vacuuming is done by the autovacuum daemon.', size: 3 },
  { name: 'sql-createindex.html', title: 'Make an access path', keywords: '', description: '',
    text: filler(10) + 'Use the create index command to make one.', size: 2 },
  { name: 'scattered.html', title: 'Notes', keywords: '', description: '',
    text: ('We create tables. ' + filler(8) + 'The index of this book. ').repeat(4), size: 2 },
  { name: 'budget.html', title: 'R&amp;D budget', keywords: '', description: '',
    text: 'Money for R&amp;D and for a&lt;b comparisons.', size: 1 },
  { name: 'triggers.html', title: 'Chapter\u00A039.\u00A0Triggers', keywords: '', description: '',
    text: 'This chapter is about triggers.', size: 1 },
  { name: 'event-triggers.html', title: 'Event triggers in depth', keywords: '', description: '',
    text: 'Event triggers fire on DDL. Triggers, triggers, triggers everywhere. ' + filler(10), size: 2 },
  { name: 'one.html', title: 'Lexicon', keywords: '', description: '', text: 'About the lexicon.', size: 1 },
  { name: 'many.html', title: 'Lexicons', keywords: '', description: '', text: 'About two lexicons.', size: 1 },
];

// Queries with the titles that must lead their results, in this order.
const rankingCases = [
  { query: 'vacuum', first: ['VACUUM'] },
  { query: 'create index', first: ['Make an access path', 'Notes'] },
  { query: 'vacuuming', first: [], holds: ['VACUUM', 'Routine Vacuuming', 'Routine database maintenance'] },
  { query: 'lexicons', first: ['Lexicons', 'Lexicon'] },
  { query: 'lexicon', first: ['Lexicon', 'Lexicons'] },
  { query: 'R&D', first: ['R&D budget'] },
  { query: 'triggers', first: ['Chapter\u00A039.\u00A0Triggers'] },
  { query: 'indexes', first: [], holds: ['Make an access path', 'Notes'] },
  { query: 'routine', first: ['Routine Vacuuming', 'Routine database maintenance'] },
];

describe('ranking of engines built by vexora', { skip }, () => {
  let site;
  before(() => {
    if (!skip) site = vexora.writeSite(rankingPages);
  });

  test('the page a visitor wants comes first, and every engine orders alike', async () => {
    const js = vexora.build(site, { Script: { ScriptType: 0 } });
    const php = vexora.build(site, { Script: { ScriptType: 2 } });
    const db = await startMariaDb();
    closers.push(db.stop);
    const mysql = vexora.build(site, { Script: { ScriptType: 2, UseDatabaseSearch: 1, DatabaseType: 1,
      MySQLHost: `localhost:${db.socket}`, MySQLUser: 'root' } });
    execFileSync('php', ['installdb.php'], { cwd: mysql });
    const phpServer = await servePhp(php);
    closers.push(phpServer.close);
    const mysqlServer = await servePhp(mysql);
    closers.push(mysqlServer.close);
    const page = await browser.newPage();
    for (const c of rankingCases) {
      const found = await query(page, pathToFileURL(js).href + 'search.html', c.query);
      assert.deepEqual(found.slice(0, c.first.length), c.first, `${c.query}: ${found.join(' | ')}`);
      for (const title of c.holds || []) assert.ok(found.includes(title), `${c.query} finds ${title}`);
      assert.deepEqual(await query(page, phpServer.url + 'search.php', c.query), found, `PHP, ${c.query}`);
      assert.deepEqual(await query(page, mysqlServer.url + 'search.php', c.query), found, `MariaDB, ${c.query}`);
    }
    for (const server of [phpServer, mysqlServer])
      assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });

  test('without other forms of words a search finds the word alone', async () => {
    const output = vexora.build(site, { Search: { SearchWordForms: 0 } });
    const page = await browser.newPage();
    assert.deepEqual(await query(page, pathToFileURL(output).href + 'search.html', 'vacuuming'), ['Routine Vacuuming']);
    const server = await servePhp(vexora.build(site, { Search: { SearchWordForms: 0 }, Script: { ScriptType: 2 } }));
    closers.push(server.close);
    assert.deepEqual(await query(page, server.url + 'search.php', 'vacuuming'), ['Routine Vacuuming']);
    await page.close();
  });
});
