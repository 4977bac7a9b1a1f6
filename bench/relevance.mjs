// Measures how well search pages rank the page a visitor looks for: for each
// query of a list (bench/relevance/CORPUS.tsv: query, the pages that answer
// it, why), types the query into each engine's search page in headless
// Chromium, reads the ordered result links and notes the rank of the first
// answer among them. Writes a per-query listing to WORK/CORPUS-detail.txt and
// the counts to WORK/CORPUS-summary.json; prints success@1 and success@5 per
// engine and on how many queries the Vexora engines' first five differ.
//
//   node bench/relevance.mjs CORPUS QUERIES_TSV WORK SITE_DIR NAME=URL...
//   node bench/relevance.mjs --table WORK CORPUS...
//
// A NAME is "pagefind" or starts with "vexora" ("vexora-js", "vexora-php",
// ...). Started by bench/relevance.sh, which builds the engines and serves
// them; the second form prints the table of the corpora already measured.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

// Results read per query; success@5 needs five, the listing shows ten.
const DEPTH = 10;

// How each search page is driven: its query field, when it is ready for a
// query, whether its results element holds the results of a query, and the
// result links in their order. Vexora's PHP engines answer with a new page,
// its JavaScript engine in the page itself: both draw the same elements.
const ENGINES = {
  vexora: {
    field: '#vxrQuery',
    ready: () => document.readyState === 'complete' && !!document.querySelector('#vxrQuery')
      && (!document.querySelector('script[src*="searchfunc"]') || !!document.querySelector('.vxr-status')),
    // The summary shows the query as searched (ignored words struck out),
    // so the summary of the previous query is marked before each submit.
    mark: () => {
      const summary = document.querySelector('#vxrResults .vxr-summary');
      if (summary)
        summary.benchOld = true;
    },
    drawn: () => {
      const box = document.getElementById('vxrResults');
      const summary = box && box.querySelector('.vxr-summary');
      if (!summary || summary.benchOld)
        return false;
      const count = parseInt((box.querySelector('.vxr-count') || { textContent: '' }).textContent.replace(/\D+/g, ''), 10);
      return !(count > 0) || !!box.querySelector('.vxr-list > li');
    },
    links: () => [...document.querySelectorAll('#vxrResults .vxr-list > li')].map((li) => {
      const a = li.querySelector('a.vxr-link') || li.querySelector('a[href]');
      return a ? new URL(a.getAttribute('href'), document.baseURI).href : '';
    }),
  },
  pagefind: {
    field: '#q',
    ready: () => document.readyState === 'complete' && window.searchReady === true,
    mark: () => {},
    drawn: (query) => {
      const list = document.getElementById('results');
      return !!list && list.dataset.query === query;
    },
    links: () => [...document.querySelectorAll('#results > li')].map((li) => {
      const a = li.querySelector('a[href]');
      return a ? new URL(a.getAttribute('href'), document.baseURI).href : '';
    }),
  },
};

// A result link as the page's path below the site's root: no host, query or
// fragment, no leading folder of the site copy (a folder project may link
// the files themselves), a folder's address as its index.html.
function pagePath(link, siteDir) {
  let url;
  try {
    url = new URL(link);
  } catch {
    return link;
  }
  let p = url.pathname;
  try {
    p = decodeURIComponent(p);
  } catch { /* keep it encoded */ }
  const site = siteDir.replace(/\/+$/, '') + '/';
  if (p.startsWith(site))
    p = p.slice(site.length);
  p = p.replace(/^\/+/, '').replace(/^(\.\/)+/, '');
  if (p === '' || p.endsWith('/'))
    p += 'index.html';
  return p;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Evaluates FN in the page until it returns a true value; a page that is
// being replaced (a PHP engine's answer) is simply asked again.
async function until(page, fn, arg, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    try {
      if (await page.evaluate(fn, arg))
        return;
    } catch (error) {
      if (!/context was destroyed|navigat|Target closed/i.test(String(error)))
        throw error;
    }
    if (Date.now() > deadline)
      throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

async function runEngine(browser, engine, url, queries, siteDir) {
  const driver = ENGINES[engine.startsWith('vexora') ? 'vexora' : 'pagefind'];
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await until(page, driver.ready, null, `${engine} to be ready`);
  const lists = [];
  const failed = [];
  for (const { query } of queries) {
    try {
      await until(page, driver.ready, null, `${engine} to be ready`);
      await page.fill(driver.field, query);
      await page.evaluate(driver.mark);
      await page.press(driver.field, 'Enter');
      await until(page, driver.drawn, query, `${engine}'s results for "${query}"`);
      const links = await page.evaluate(driver.links);
      lists.push(links.slice(0, DEPTH).map((l) => pagePath(l, siteDir)));
    } catch (error) {
      // Counted as not found, told, and the page loaded afresh for the next query.
      console.error(`${engine}: "${query}": ${String(error).split('\n')[0]}`);
      failed.push(query);
      lists.push([]);
      await page.goto(url);
    }
  }
  await context.close();
  return { lists, failed };
}

function readQueries(file, siteDir) {
  const queries = [];
  for (const [n, line] of fs.readFileSync(file, 'utf8').split('\n').entries()) {
    if (!line.trim() || line.startsWith('#'))
      continue;
    const [query, answers, reason] = line.split('\t');
    if (!query || !answers || reason === undefined)
      throw new Error(`${file}:${n + 1}: not "query<TAB>answers<TAB>reason"`);
    const list = answers.split(',').map((a) => a.trim()).filter(Boolean);
    for (const a of list) {
      if (!fs.existsSync(path.join(siteDir, a)))
        throw new Error(`${file}:${n + 1}: ${a} is not a page of the site`);
    }
    queries.push({ query: query.trim(), answers: list });
  }
  return queries;
}

const pad = (text, width) => String(text).padEnd(width);
const padLeft = (text, width) => String(text).padStart(width);

async function measure([corpus, queriesFile, work, siteDir, ...addresses]) {
  const engines = addresses.map((pair) => {
    const at = pair.indexOf('=');
    const name = pair.slice(0, at);
    if (at < 1 || !(name === 'pagefind' || name.startsWith('vexora')))
      throw new Error(`not an engine: ${pair}`);
    return { name, url: pair.slice(at + 1) };
  });
  if (!engines.length)
    throw new Error('usage: relevance.mjs CORPUS QUERIES_TSV WORK SITE_DIR NAME=URL...');
  const queries = readQueries(queriesFile, siteDir);
  const executablePath = process.env.VEXORA_CHROMIUM
    || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
  const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  const results = {};
  const failed = {};
  try {
    for (const e of engines)
      ({ lists: results[e.name], failed: failed[e.name] } = await runEngine(browser, e.name, e.url, queries, siteDir));
  } finally {
    await browser.close();
  }

  const names = engines.map((e) => e.name);
  // Per query and engine: the rank of the first answer, 0 when none is shown.
  const ranks = queries.map((q, i) => Object.fromEntries(names.map((name) => {
    const at = results[name][i].findIndex((p) => q.answers.includes(p));
    return [name, at + 1];
  })));
  const summary = { corpus, queries: queries.length, engines: {} };
  for (const name of names) {
    summary.engines[name] = {
      at1: ranks.filter((r) => r[name] === 1).length,
      at5: ranks.filter((r) => r[name] >= 1 && r[name] <= 5).length,
      failed: failed[name],
    };
  }
  const vexoras = names.filter((n) => n.startsWith('vexora'));
  const differ = queries.map((_, i) => i).filter((i) => vexoras.some((n) =>
    results[n][i].slice(0, 5).join('\n') !== results[vexoras[0]][i].slice(0, 5).join('\n')));
  if (vexoras.length > 1)
    summary.vexoraDiffer = { engines: vexoras, count: differ.length, queries: differ.map((i) => queries[i].query) };

  const qWidth = Math.max(5, ...queries.map((q) => q.query.length)) + 2;
  const eWidth = Math.max(...names.map((n) => n.length)) + 2;
  const lines = [`${corpus}: rank of the first answer among the first ${DEPTH} results ("-": none)`, '',
    pad('query', qWidth) + names.map((n) => padLeft(n, eWidth)).join('')];
  for (const [i, q] of queries.entries())
    lines.push(pad(q.query, qWidth) + names.map((n) => padLeft(ranks[i][n] || '-', eWidth)).join(''));
  lines.push('', pad('success@1', qWidth) + names.map((n) => padLeft(`${summary.engines[n].at1}/${queries.length}`, eWidth)).join(''));
  lines.push(pad('success@5', qWidth) + names.map((n) => padLeft(`${summary.engines[n].at5}/${queries.length}`, eWidth)).join(''));
  for (const n of names) {
    if (failed[n].length)
      lines.push(`${n}: no results read (error) for ${failed[n].join(', ')}`);
  }
  if (summary.vexoraDiffer)
    lines.push('', `first five differ between ${vexoras.join(', ')}: ${differ.length} queries`
      + (differ.length ? ` (${summary.vexoraDiffer.queries.join(', ')})` : ''));
  lines.push('', 'first five results of each engine ("*": an answer)');
  for (const [i, q] of queries.entries()) {
    lines.push('', `${q.query}  ->  ${q.answers.join(', ')}`);
    for (const n of names) {
      const shown = results[n][i].slice(0, 5).map((p) => (q.answers.includes(p) ? `*${p}` : p));
      lines.push(`  ${pad(n, eWidth)}${shown.join('  ') || '(nothing found)'}`);
    }
  }
  fs.writeFileSync(path.join(work, `${corpus}-detail.txt`), lines.join('\n') + '\n');
  fs.writeFileSync(path.join(work, `${corpus}-summary.json`), JSON.stringify(summary, null, 2) + '\n');
  console.log(`${corpus}: ${names.map((n) => `${n} ${summary.engines[n].at1}/${queries.length} @1, `
    + `${summary.engines[n].at5}/${queries.length} @5`).join('; ')}`);
}

// The corpora as rows, the engines as columns: success@1 and success@5.
function table([work, ...corpora]) {
  const summaries = corpora.map((c) => path.join(work, `${c}-summary.json`)).filter((f) => fs.existsSync(f))
    .map((f) => JSON.parse(fs.readFileSync(f, 'utf8')));
  const names = [...new Set(summaries.flatMap((s) => Object.keys(s.engines)))];
  const cWidth = Math.max(8, ...summaries.map((s) => s.corpus.length)) + 2;
  const eWidth = Math.max(13, ...names.map((n) => n.length)) + 3;
  console.log(pad('', cWidth) + names.map((n) => padLeft(n, eWidth)).join(''));
  console.log(pad('corpus', cWidth) + names.map(() => padLeft('@1     @5', eWidth)).join(''));
  for (const s of summaries) {
    const cell = (n) => {
      const e = s.engines[n];
      return e ? `${padLeft(`${e.at1}/${s.queries}`, 5)}  ${padLeft(`${e.at5}/${s.queries}`, 5)}` : 'n/a';
    };
    console.log(pad(s.corpus, cWidth) + names.map((n) => padLeft(cell(n), eWidth)).join(''));
  }
  for (const s of summaries) {
    for (const [n, e] of Object.entries(s.engines)) {
      if (e.failed && e.failed.length)
        console.log(`${s.corpus}: ${n} failed on ${e.failed.length} queries, counted as not found (${e.failed.join(', ')})`);
    }
    if (s.vexoraDiffer)
      console.log(`${s.corpus}: first five of ${s.vexoraDiffer.engines.join(', ')} differ on `
        + `${s.vexoraDiffer.count} of ${s.queries} queries`);
  }
}

const args = process.argv.slice(2);
(args[0] === '--table' ? Promise.resolve(table(args.slice(1))) : measure(args)).catch((error) => {
  console.error(error);
  process.exit(1);
});
