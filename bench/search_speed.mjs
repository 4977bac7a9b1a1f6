// Times the search pages of two engines in headless Chromium: for each query
// of a fixed list, the time from the submit of the search form to the first
// frame drawn after the results element holds that query's results. Each
// run opens each engine in a fresh browser context (empty cache), waits until
// the page is ready for a query and then types the queries one after the
// other, so the first query after loading the page is measured with the rest.
// Also sums the sizes of all responses the page received.
//
//   node bench/search_speed.mjs VEXORA_URL PAGEFIND_URL [RUNS]
//
// Started by bench/search_speed.sh, which builds both engines and serves them.
import { createRequire } from 'node:module';
import fs from 'node:fs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const QUERIES = [
  'create index', 'vacuum', 'json', 'replication slot', 'foreign key',
  'window function', 'pg_dump', 'autovacuum', 'transaction isolation', 'explain analyze',
  'trigger', 'sequence', 'full text search', 'partitioning', 'listen notify',
  'copy', 'role', 'timestamp', 'shared_buffers', 'extension',
];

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

async function runEngine(browser, name, url) {
  const engine = ENGINES[name];
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(recordSubmits);
  let phase = 'load';
  const bytes = { load: 0, queries: 0 };
  const pending = [];
  page.on('requestfinished', (request) => {
    const during = phase;
    pending.push(request.sizes().then((s) => { bytes[during] += s.responseBodySize + s.responseHeadersSize; }));
  });
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(engine.ready, null, { polling: 10, timeout: 120000 });
  const load = Date.now() - started;
  await Promise.all(pending);
  phase = 'queries';
  const times = [];
  for (const query of QUERIES) {
    await page.fill(engine.field, query);
    await page.evaluate(armWait, [engine.drawn.toString(), query]);
    await page.press(engine.field, 'Enter');
    times.push(await page.evaluate(() => window.benchWait));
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

async function main() {
  const [vexoraUrl, pagefindUrl, runsText] = process.argv.slice(2);
  const runs = Math.max(1, parseInt(runsText || '3', 10));
  const executablePath = process.env.VEXORA_CHROMIUM
    || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
  const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  const results = { vexora: [], pagefind: [] };
  try {
    for (let run = 0; run < runs; run++) {
      // Alternate which engine goes first.
      const order = run % 2 ? ['pagefind', 'vexora'] : ['vexora', 'pagefind'];
      for (const name of order)
        results[name].push(await runEngine(browser, name, name === 'vexora' ? vexoraUrl : pagefindUrl));
    }
  } finally {
    await browser.close();
  }

  // Per query: the median over the runs for each engine.
  const perQuery = QUERIES.map((query, i) => {
    const row = { query };
    for (const name of ['vexora', 'pagefind']) {
      row[name] = median(results[name].map((r) => r.times[i].drawn));
      row[`${name}Dom`] = median(results[name].map((r) => r.times[i].dom));
      row[`${name}Count`] = results[name][0].times[i].count;
    }
    row.ratio = row.vexora / row.pagefind;
    return row;
  });
  console.log(`${QUERIES.length} queries, ${runs} run(s) per engine; times from submit to the frame that drew the results`);
  console.log('query                    vexora (hits)          pagefind (hits)        ratio');
  for (const r of perQuery) {
    console.log(`${r.query.padEnd(24)} ${ms(r.vexora).padStart(10)} (${String(r.vexoraCount).padStart(4)})  `
      + `${ms(r.pagefind).padStart(10)} (${String(r.pagefindCount).padStart(4)})   ${r.ratio.toFixed(2)}`);
  }
  const zero = perQuery.filter((r) => !(r.vexoraCount > 0) || !(r.pagefindCount > 0)).map((r) => r.query);
  if (zero.length)
    console.log(`queries without hits in one engine: ${zero.join(', ')}`);
  const all = (name, key) => median(results[name].flatMap((r) => r.times.map((t) => t[key])));
  const firsts = (name) => median(results[name].map((r) => r.times[0].drawn));
  for (const name of ['vexora', 'pagefind']) {
    console.log(`${name.padEnd(9)} median query time: ${ms(all(name, 'drawn'))} drawn, ${ms(all(name, 'dom'))} in the DOM; `
      + `first query after load: ${ms(firsts(name))}; page ready after ${median(results[name].map((r) => r.load))} ms`);
  }
  console.log(`median ratio vexora/pagefind (per query): ${median(perQuery.map((r) => r.ratio)).toFixed(2)}`);
  for (const name of ['vexora', 'pagefind']) {
    const b = results[name][0].bytes;
    console.log(`${name.padEnd(9)} bytes transferred: ${b.load + b.queries} (page load ${b.load}, the ${QUERIES.length} queries ${b.queries})`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
