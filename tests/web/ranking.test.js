'use strict';
// How the engines built by vexora order their results: a page titled as the
// query before long pages that repeat its words, words standing together
// before words far apart, other forms of a word, character references and
// no-break spaces read as the visitor reads them; and the JavaScript, PHP and
// MariaDB engines giving the same order for the same query.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { servePhp, launch, startMariaDb } = require('./lib/harness');
const vexora = require('./lib/vexora');

const skip = vexora.available ? false : 'VEXORA_BINARY and VEXORA_STAGED_RESOURCES not set';

const filler = (n) => 'Other words of the manual fill this line. '.repeat(n);
const pages = [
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
const cases = [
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

describe('ranking of engines built by vexora', { skip }, () => {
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
    for (const c of cases) {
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
