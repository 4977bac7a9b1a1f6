'use strict';
// A hostile site built by vexora itself: page texts, titles, meta tags, file
// names and links written to break out of the generated data files, and texts
// cut at every byte around the field limits. Every engine must show them as
// text and run none of them: no flag set in Chromium, no command run and no
// notice in PHP, the MySQL tables loaded and the database password unseen.

const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { serveFolder, servePhp, launch, startMariaDb, tempDir, installedMatchesWebData } = require('./lib/harness');
const vexora = require('./lib/vexora');

const skip = vexora.available ? false : 'VEXORA_BINARY and VEXORA_STAGED_RESOURCES not set';
const WORD = 'zqhostile';
const PASSWORD = 'Db-Secret-4711';
const FLAGS = ['__t1', '__t2', '__t3', '__f1', '__f5', '__cut', '__meta'];

const html = (title, head, body) => `<html><head><title>${title}</title>${head || ''}</head><body>\n${body}\n</body></html>\n`;

// name (bytes or text) -> contents (bytes or text); titles each page shows.
function hostileUtf8Site() {
  const files = [];
  const add = (name, content, title) => files.push({ name, content, title });
  // A description cut after a backslash, with code after it.
  add('cut-description.html', html('Cut description', `<meta name="description" content="${'a'.repeat(252)}\\ more">`,
    `${WORD} ,window.__t1=1);// ,system('id'));//`), 'Cut description');
  add('quotes.html', html("Bob's page \\ end", '', `${WORD} it's "quoted" and \\ back\\slashed`), "Bob's page \\ end");
  add('close-script.html', html('</script><script>window.__t2=1</script>', '',
    `${WORD} </script><script>window.__t3=1</script> <!--<script>`), '');
  add('separators.html', html('Line\u2028separator\u2029here', '', `${WORD} a\u2028b\u2029c`), 'Line\u2028separator\u2029here');
  add('controls.html', html('Con\x01trol\x1bchars', '', `${WORD} bell\x07and\x7fdelete`), 'Con trol chars');
  add('meta-gt.html', html('Meta', `<meta name="description" content="a > b &quot;,window.__meta=1,&quot;">`, WORD), 'Meta');
  add('many-backslashes.html', html('Backslashes', '', WORD + ' ' + '\\'.repeat(140000)), 'Backslashes');
  // Titles and descriptions cut at every byte around 254, in characters of two and three bytes.
  for (let n = 248; n <= 256; n++) {
    add(`cut-${n}.html`, html('a'.repeat(n) + 'é\\\'x€', `<meta name="description" content="${'b'.repeat(n)}\\,window.__cut=1,">`,
      WORD), null);
    add(`cut-e-${n}.html`, html('é'.repeat(Math.floor(n / 2)) + "'s", '', WORD), null);
  }
  // File names that are code in the data file of a careless builder.
  add("x${system('id')}y.html", html('', '', WORD), "x${system('id')}y.html");
  add('",window.__f1=1,".html', html('', '', WORD), '",window.__f1=1,".html');
  add("zqleak{$GLOBALS['password']}.html", html('', '', WORD), "zqleak{$GLOBALS['password']}.html");
  add('line\nbreak.html', html('Line break name', '', WORD), 'Line break name');
  add('javascript:window.__f5=1;x={}.html', html('Script link', '', WORD), 'Script link');
  return files;
}

function writeFiles(files) {
  const site = tempDir('hostile-site');
  for (const f of files) fs.writeFileSync(path.join(site, f.name), f.content);
  // A link out of the folder: never indexed.
  fs.symlinkSync('/etc/passwd', path.join(site, 'passwd.txt'));
  return site;
}

const titles = (page) => page.$$eval('.vxr-item .vxr-title', (els) => els.map((e) => e.textContent));

async function search(page, url, words) {
  await page.goto(url + '?q=' + encodeURIComponent(words));
  await page.waitForSelector('.vxr-summary');
}

async function allResults(page, url) {
  await search(page, url, WORD);
  const count = await page.textContent('.vxr-count');
  const found = [];
  for (let p = 1; ; p++) {
    found.push(...await titles(page));
    if (!(await page.$('.vxr-next'))) break;
    await page.goto(url + `?q=${WORD}&p=${p + 1}`);
    await page.waitForSelector('.vxr-summary');
  }
  return { count, found };
}

async function checkResultPage(page) {
  for (const flag of FLAGS) assert.equal(await page.evaluate((f) => window[f], flag), undefined, flag);
  const hrefs = await page.$$eval('.vxr-results a[href]', (els) => els.map((e) => e.getAttribute('href')));
  assert.ok(hrefs.every((h) => !/^\s*javascript:/i.test(h)), hrefs.join('\n'));
}

let browser;
let files;
let site;
const closers = [];

before(async () => {
  if (skip) return;
  files = hostileUtf8Site();
  site = writeFiles(files);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  for (const close of closers.reverse()) await close();
});

const expected = () => files.filter((f) => f.title !== null && f.title !== '').map((f) => f.title);

describe('a hostile UTF-8 site', { skip }, () => {
  // Both forms of the data: one file, and the parts a search loads as it needs them.
  const dataFiles = (output, ext) => fs.readdirSync(output).filter((f) => f.startsWith('webdata') && f.endsWith(ext));
  for (const split of [1, 2]) {
    const form = split === 2 ? ' (data in parts)' : '';
    test('the JavaScript engine shows every page as text and runs nothing' + form, async () => {
      const output = vexora.build(site, { Output: { OutputItemsPerPage: 100, OutputSplitData: split } });
      assert.equal(dataFiles(output, '.js').length > 1, split === 2);
      const data = dataFiles(output, '.js').map((f) => fs.readFileSync(path.join(output, f), 'utf8')).join('\n');
      assert.doesNotMatch(data, /root:x:0:0/);
      assert.doesNotMatch(data, /<\/script/i);
      const server = await serveFolder(output);
      closers.push(server.close);
      for (const base of [pathToFileURL(output).href + 'search.html', server.url + 'search.html']) {
        const page = await browser.newPage();
        const { count, found } = await allResults(page, base);
        assert.equal(count, `Found ${files.length} item(s)`, base);
        for (const title of expected()) assert.ok(found.includes(title), `${title} in ${base}`);
        await checkResultPage(page);
        // The page of the "javascript:" file name links to itself, relatively.
        await search(page, base, 'script link');
        assert.equal(await page.$eval('.vxr-item a', (a) => a.getAttribute('href')), './javascript:window.__f5=1;x={}.html');
        // The linked-to /etc/passwd was never read.
        await search(page, base, 'root');
        assert.equal(await page.textContent('.vxr-count'), 'Found 0 item(s)');
        await page.close();
      }
    });

    test('the PHP engine parses, answers and runs no command' + form, async () => {
      const output = vexora.build(site, { Script: { ScriptType: 2 }, Output: { OutputItemsPerPage: 100, OutputSplitData: split } });
      for (const file of [...dataFiles(output, '.php'), 'searchfunc.php', 'search.php']) execFileSync('php', ['-l', path.join(output, file)]);
      const server = await servePhp(output);
      closers.push(server.close);
      const page = await browser.newPage();
      const response = await page.goto(server.url + 'search.php?q=' + WORD);
      const body = await response.text();
      assert.doesNotMatch(body, /uid=\d+/);
      await page.waitForSelector('.vxr-summary');
      const { count, found } = await allResults(page, server.url + 'search.php');
      assert.equal(count, `Found ${files.length} item(s)`);
      for (const title of expected()) assert.ok(found.includes(title), title);
      await checkResultPage(page);
      assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
      await page.close();
    });
  }

  test('over MariaDB the tables load and the password stays unseen', async () => {
    const db = await startMariaDb();
    closers.push(db.stop);
    db.sql(`ALTER USER 'root'@'localhost' IDENTIFIED BY '${PASSWORD}'`);
    const output = vexora.build(site, { Script: { ScriptType: 2, UseDatabaseSearch: 1, DatabaseType: 1,
      MySQLHost: `localhost:${db.socket}`, MySQLUser: 'root', MySQLPassword: PASSWORD },
    Output: { OutputItemsPerPage: 100 } });
    for (const file of ['webdata.php', 'config.php', 'installdb.php', 'searchfunc.php']) {
      execFileSync('php', ['-l', path.join(output, file)]);
    }
    const installed = execFileSync('php', ['installdb.php'], { cwd: output }).toString();
    assert.match(installed, new RegExp(`Installed ${files.length} pages`));
    // Every byte of every page and word arrives in the tables as the data file has it.
    assert.equal(installedMatchesWebData(output), 'same');
    const server = await servePhp(output);
    closers.push(server.close);
    const page = await browser.newPage();
    const { count, found } = await allResults(page, server.url + 'search.php');
    assert.equal(count, `Found ${files.length} item(s)`);
    for (const title of expected()) assert.ok(found.includes(title), title);
    assert.ok(!found.some((t) => t.includes(PASSWORD)));
    await checkResultPage(page);
    assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
    await page.close();
  });
});

// Shift_JIS and Big5 have characters whose second byte is "\": 表 (95 5C) and 功 (A5 5C).
for (const [charset, row, iconvName, tricky] of [['Shift_JIS', 27, 'SHIFT_JIS', '表'], ['Big5', 5, 'BIG5', '功']]) {
  describe(`a hostile ${charset} site`, { skip }, () => {
    const encode = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', iconvName], { input: text });
    let localSite;
    const titlesOf = [];
    before(() => {
      if (skip) return;
      localSite = tempDir(`hostile-${charset}`);
      for (let n = 248; n <= 256; n++) {
        const title = 'a'.repeat(n) + tricky + '"' + tricky;
        fs.writeFileSync(path.join(localSite, `cut-${n}.html`), encode(html(title,
          `<meta name="description" content="${'b'.repeat(n)}${tricky},window.__cut=1,">`, `${WORD} ${tricky}\\",window.__t1=1,"`)));
        titlesOf.push(n);
      }
    });

    test('the JavaScript engine reads the data whole', async () => {
      const output = vexora.build(localSite, { Script: { SelCodePage: row }, Output: { OutputItemsPerPage: 100 } });
      // From the disk, so that the page's own character set decides, as on a server that names none.
      const page = await browser.newPage();
      const { count } = await allResults(page, pathToFileURL(output).href + 'search.html');
      assert.equal(count, `Found ${titlesOf.length} item(s)`);
      await checkResultPage(page);
      await page.close();
    });

    test('the PHP engine parses and answers', async () => {
      const output = vexora.build(localSite, { Script: { ScriptType: 2, SelCodePage: row }, Output: { OutputItemsPerPage: 100 } });
      execFileSync('php', ['-l', path.join(output, 'webdata.php')]);
      const server = await servePhp(output);
      closers.push(server.close);
      const page = await browser.newPage();
      const { count } = await allResults(page, server.url + 'search.php');
      assert.equal(count, `Found ${titlesOf.length} item(s)`);
      await checkResultPage(page);
      assert.doesNotMatch(server.log(), /PHP (Warning|Notice|Deprecated|Fatal|Parse)/);
      await page.close();
    });
  });
}
