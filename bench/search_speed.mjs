// Times the search pages of several engines in headless Chromium: for each
// query of a list, the time from the submit of the search form to the first
// frame drawn after the results element holds that query's results. Each
// run opens each engine in a fresh browser context (empty cache), waits until
// the page is ready for a query and then types the queries one after the
// other, so the first query after loading the page is measured with the rest.
// Also sums the sizes of what the page received while loading and for each
// query (for a file:// address, the sizes of the files it read).
//
//   node bench/search_speed.mjs QUERIES_FILE RUNS NAME=URL NAME=URL...
//
// A NAME is "vexora" or "pagefind", optionally followed by "-" and a label
// ("vexora-file=file:///.../search.html"); the first engine is the one the
// others are compared with. Started by bench/search_speed.sh and
// bench/large_site.sh, which build the engines and serve them.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');


// How each search page is driven: its query field, when it is ready for a
// query, and when its results element holds the results of a query (the
// number of hits, or -1 while it does not).
const ENGINES = {
  vexora: {
    field: '#vxrQuery',
    ready: () => document.readyState === 'complete' && !!document.querySelector('.vxr-status'),
    drawn: (query) => {
      const box = document.getElementById('vxrResults');
      const shown = box && box.querySelector('.vxr-summary strong');
      if (!shown || shown.textContent !== query)
        return -1;
      const count = parseInt((box.querySelector('.vxr-count') || { textContent: '' }).textContent.replace(/\D+/g, ''), 10);
      return count > 0 && !box.querySelector('.vxr-list > li') ? -1 : count;
    },
  },
  pagefind: {
    field: '#q',
    ready: () => document.readyState === 'complete' && window.searchReady === true,
    drawn: (query) => {
      const list = document.getElementById('results');
      return list && list.dataset.query === query ? parseInt(list.dataset.count, 10) : -1;
    },
  },
};

// In every page: the time of each submit, taken before the page's own
// handlers run (a capturing listener on the document).
function recordSubmits() {
  window.benchSubmit = 0;
  document.addEventListener('submit', () => { window.benchSubmit = performance.now(); }, true);
}

// Resolves, once the results of QUERY are in the page, with the time they
// reached the DOM and the time of the frame that drew them, both counted
// from the submit.
function armWait([drawnSource, query]) {
  const drawn = new Function('query', `return (${drawnSource})(query);`);
  window.benchWait = new Promise((resolve) => {
    let done = false;
    const check = () => {
      if (done)
        return;
      const count = drawn(query);
      if (count < 0)
        return;
      done = true;
      observer.disconnect();
      const inDom = performance.now();
      // A task queued from the frame callback runs after that frame is painted.
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const painted = performance.now();
          resolve({ dom: inDom - window.benchSubmit, drawn: painted - window.benchSubmit, count });
        };
        channel.port2.postMessage(0);
      });
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
  });
}

// The size of what a finished request brought: from the network, its body
// and headers; from file://, the size of the file.
async function receivedBytes(request) {
  const url = request.url();
  if (url.startsWith('file:')) {
    try {
      return fs.statSync(fileURLToPath(url.split('#')[0].split('?')[0])).size;
    } catch {
      return 0;
    }
  }
  const sizes = await request.sizes();
  return sizes.responseBodySize + sizes.responseHeadersSize;
}

async function runEngine(browser, driver, url, queries) {
  const engine = ENGINES[driver];
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(recordSubmits);
  let phase = 'load';
  const bytes = { load: 0, perQuery: queries.map(() => 0) };
  const pending = [];
  page.on('requestfinished', (request) => {
    const during = phase;
    pending.push(receivedBytes(request).then((n) => {
      if (during === 'load')
        bytes.load += n;
      else
        bytes.perQuery[during] += n;
    }));
  });
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(engine.ready, null, { polling: 10, timeout: 120000 });
  const load = Date.now() - started;
  await Promise.all(pending);
  const times = [];
  for (const [i, query] of queries.entries()) {
    phase = i;
    await page.fill(engine.field, query);
    await page.evaluate(armWait, [engine.drawn.toString(), query]);
    await page.press(engine.field, 'Enter');
    times.push(await page.evaluate(() => window.benchWait));
    // Parts a search page loads after drawing (none should) count for it.
    await page.waitForTimeout(50);
  }
  await Promise.all(pending);
  await context.close();
  return { load, times, bytes };
}

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const kb = (value) => `${(value / 1024).toFixed(0)} KB`;
const spread = (values) => `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)}`;

async function main() {
  const [queriesFile, runsText, ...specs] = process.argv.slice(2);
  const queries = fs.readFileSync(queriesFile, 'utf8').split('\n').map((l) => l.trim()).filter(Boolean);
  const runs = Math.max(1, parseInt(runsText || '3', 10));
  const engines = specs.map((spec) => {
    const at = spec.indexOf('=');
    const name = spec.slice(0, at);
    const driver = name.split('-')[0];
    if (at < 1 || !ENGINES[driver])
      throw new Error(`not an engine: ${spec}`);
    return { name, driver, url: spec.slice(at + 1) };
  });
  if (engines.length < 2)
    throw new Error('usage: search_speed.mjs QUERIES_FILE RUNS NAME=URL NAME=URL...');
  const executablePath = process.env.VEXORA_CHROMIUM
    || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
  const browser = await chromium.launch({ executablePath, args: ['--no-sandbox', '--allow-file-access-from-files'] });
  const results = Object.fromEntries(engines.map((e) => [e.name, []]));
  try {
    for (let run = 0; run < runs; run++) {
      // Turn the order round each run, so that no engine always goes first.
      const order = engines.map((_, i) => engines[(i + run) % engines.length]);
      for (const e of order)
        results[e.name].push(await runEngine(browser, e.driver, e.url, queries));
    }
  } finally {
    await browser.close();
  }

  const names = engines.map((e) => e.name);
  const [base, ...others] = names;
  const width = Math.max(...names.map((n) => n.length)) + 1;
  // Per query: the median over the runs for each engine.
  const perQuery = queries.map((query, i) => {
    const row = { query };
    for (const name of names) {
      row[name] = median(results[name].map((r) => r.times[i].drawn));
      row[`${name}Count`] = results[name][0].times[i].count;
      row[`${name}Bytes`] = results[name][0].bytes.perQuery[i];
    }
    return row;
  });
  console.log(`${queries.length} queries, ${runs} run(s) per engine; times from submit to the frame that drew the results (hits)`);
  console.log(`${'query'.padEnd(20)} ${names.map((n) => n.padStart(20)).join('')}`);
  for (const r of perQuery) {
    console.log(`${r.query.padEnd(20)} ${names.map((n) => `${ms(r[n])} (${r[`${n}Count`]})`.padStart(20)).join('')}`);
  }
  for (const name of names) {
    const zero = perQuery.filter((r) => !(r[`${name}Count`] > 0)).map((r) => r.query);
    if (zero.length)
      console.log(`${name}: no hits for ${zero.join(', ')}`);
  }
  const all = (name) => median(results[name].flatMap((r) => r.times.map((t) => t.drawn)));
  const firsts = (name) => results[name].map((r) => r.times[0].drawn);
  const loads = (name) => results[name].map((r) => r.load);
  for (const name of names) {
    console.log(`${name.padEnd(width)} median query ${ms(all(name))}; first query after load ${ms(median(firsts(name)))}`
      + ` (runs ${spread(firsts(name))}); page ready after ${median(loads(name))} ms (runs ${spread(loads(name))})`);
  }
  for (const name of others) {
    const ratios = perQuery.map((r) => r[base] / r[name]);
    console.log(`ratio ${base}/${name}: median per query ${median(ratios).toFixed(2)}, first query after load `
      + `${(median(firsts(base)) / median(firsts(name))).toFixed(2)}`);
  }
  for (const name of names) {
    const b = results[name][0].bytes;
    const per = b.perQuery;
    console.log(`${name.padEnd(width)} bytes: page load ${kb(b.load)}; per search median ${kb(median(per))}, `
      + `largest ${kb(Math.max(...per))}; the ${queries.length} searches ${kb(per.reduce((a, v) => a + v, 0))}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
