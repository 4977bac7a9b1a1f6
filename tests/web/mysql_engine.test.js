'use strict';
// The PHP search engine over MySQL: a MariaDB server of the test's own,
// installdb.php loading webdata.php into the tables of config.php, and
// searchfuncmysql.php answering through php -S, checked in Chromium.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { buildEngine } = require('./lib/engine');
const { servePhp, launch, tempDir, startMariaDb } = require('./lib/harness');
const { pages, matchingCases } = require('./lib/pages');

// Table names that need quoting as identifiers.
const TABLES = { tableData: 'Vxr Pages`x', tableWord: 'VxrWords' };

let browser;
let db;
const servers = [];

before(async () => {
  db = await startMariaDb();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  for (const s of servers) await s.close();
  if (db) await db.stop();
});

const KEY = 'abcd-efgh-jkmn-pqrs-tuvw-xyz2';

function build(options, mysql) {
  const dir = tempDir('mysql');
  buildEngine(dir, 'PHP', pages, { UseDatabaseSearch: 1, DatabaseType: 1,
    mysql: { host: `localhost:${db.socket}`, installKey: KEY, ...TABLES, ...(mysql || {}) }, ...options });
  return dir;
}

async function serve(dir) {
  const server = await servePhp(dir);
  servers.push(server);
  return server;
}

async function search(page, base, query) {
  await page.goto(base + 'search.php?q=' + encodeURIComponent(query));
  await page.waitForSelector('.vxr-summary');
}

const titles = (page) => page.$$eval('.vxr-item .vxr-title', (els) => els.map((e) => e.textContent));
const tableCounts = () => db.sql('SELECT (SELECT COUNT(*) FROM VXRWebDataDB.`Vxr Pages``x`), (SELECT COUNT(*) FROM VXRWebDataDB.VxrWords)').trim();

describe('installdb.php', () => {
  test('the page asks for the key of config.php, then loads webdata.php into the tables', async () => {
    const dir = build({});
    assert.ok(fs.existsSync(path.join(dir, 'readme.txt')));
    assert.doesNotMatch(fs.readFileSync(path.join(dir, 'search.php'), 'utf8'), /webdata\.php/);
    const server = await serve(dir);
    const page = await browser.newPage();
    await page.goto(server.url + 'installdb.php');
    assert.throws(() => tableCounts());
    // A plain POST, or one with a wrong key, does nothing.
    const plain = await page.request.post(server.url + 'installdb.php', { form: { install: '1' } });
    assert.doesNotMatch(await plain.text(), /Installed/);
    await page.fill('input[name=key]', 'wrong-key-wrong-key-wrong');
    await Promise.all([page.waitForNavigation(), page.click('button[name=install]')]);
    assert.match(await page.textContent('body'), /The install key is wrong/);
    assert.throws(() => tableCounts());
    // The key as the owner copies it, in capitals and with blanks, is taken.
    await page.fill('input[name=key]', ' ' + KEY.toUpperCase().replace(/-/g, ' ') + ' ');
    await Promise.all([page.waitForNavigation(), page.click('button[name=install]')]);
    assert.match(await page.textContent('body'), new RegExp(`Installed ${pages.length} pages`));
    const [files, rows] = tableCounts().split('\t').map(Number);
    assert.equal(files, pages.length);
    assert.ok(rows > 50);
    // Again from the command line: the tables are replaced, not added to.
    execFileSync('php', ['installdb.php'], { cwd: dir });
    assert.equal(tableCounts(), `${files}\t${rows}`);
    // Without webdata.php beside it, nothing is touched.
    fs.renameSync(path.join(dir, 'webdata.php'), path.join(dir, 'webdata.off'));
    assert.throws(() => execFileSync('php', ['installdb.php'], { cwd: dir, stdio: 'pipe' }),
      (error) => /webdata\.php is missing/.test(error.stdout.toString()));
    assert.equal(tableCounts(), `${files}\t${rows}`);
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal)/);
    await page.close();
  });

  test('without a key in config.php it installs only from the command line and shows no paths', async () => {
    const dir = build({}, { installKey: '', database: 'VxrNoKey' });
    const server = await serve(dir);
    const page = await browser.newPage();
    const answer = await page.request.post(server.url + 'installdb.php', { form: { install: '1', key: '' } });
    const body = await answer.text();
    assert.match(body, /only from the command line/);
    assert.doesNotMatch(body, new RegExp(dir.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
    assert.throws(() => db.sql('SELECT COUNT(*) FROM VxrNoKey.VxrWords'));
    execFileSync('php', ['installdb.php'], { cwd: dir });
    assert.equal(db.sql('SELECT COUNT(*) > 0 FROM VxrNoKey.VxrWords').trim(), '1');
    await page.close();
  });
});

describe('searchfuncmysql.php', () => {
  let arraysUrl;
  before(async () => {
    execFileSync('php', ['installdb.php'], { cwd: build({}) });
    const plain = tempDir('php');
    buildEngine(plain, 'PHP', pages, { OutputItemsPerPage: 50 });
    arraysUrl = (await serve(plain)).url;
  });

  for (const c of matchingCases) {
    test(c.name, async () => {
      const server = await serve(build(c.options));
      const page = await browser.newPage();
      await search(page, server.url, c.query);
      assert.deepEqual([...(await titles(page))].sort(), [...c.expect].sort(), `query ${c.query}`);
      assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal)/);
      await page.close();
    });
  }

  test('ranks as the search over webdata.php does', async () => {
    const server = await serve(build({ OutputItemsPerPage: 50 }));
    const page = await browser.newPage();
    for (const query of ['apple', 'pear', 'kiwi', 'walnut', 'fruit', 'nobody']) {
      await search(page, server.url, query);
      const fromTables = await page.$$eval('.vxr-item a.vxr-link', (els) => els.map((e) => e.getAttribute('href')));
      const excerpt = await page.$$eval('.vxr-text', (els) => els.map((e) => e.textContent));
      await search(page, arraysUrl, query);
      assert.deepEqual(fromTables, await page.$$eval('.vxr-item a.vxr-link', (els) => els.map((e) => e.getAttribute('href'))), query);
      assert.deepEqual(excerpt, await page.$$eval('.vxr-text', (els) => els.map((e) => e.textContent)), query);
    }
    await page.close();
  });

  test('quotes and SQL in the query change nothing', async () => {
    const server = await serve(build({ MatchingStrategy: 1 }));
    const before = tableCounts();
    const page = await browser.newPage();
    for (const query of ["apple' OR '1'='1", 'x"; DROP TABLE VxrWords; --', "zebra\\' UNION SELECT 1,2 --", '%', '_']) {
      await search(page, server.url, query);
      const found = await titles(page);
      assert.ok(!found.includes('Twin page'), `${query}: ${found}`);
    }
    await search(page, server.url, "apple' OR '1'='1");
    assert.deepEqual([...(await titles(page))].sort(), ['Apple orchard', 'Banana split', 'Colour question']);
    assert.equal(tableCounts(), before);
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal)/);
    await page.close();
  });

  test('a database that cannot be reached is said so', async () => {
    const server = await serve(build({ mysql: { host: 'localhost:/nonexistent/db.sock', ...TABLES } }));
    const page = await browser.newPage();
    await search(page, server.url, 'apple');
    assert.match(await page.textContent('.vxr-error'), /cannot be reached/);
    assert.equal(await page.textContent('.vxr-count'), 'Found 0 item(s)');
    await page.close();
  });
});
