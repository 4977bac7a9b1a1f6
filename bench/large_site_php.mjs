// Builds the PHP search engine of a site folder twice with Vexora's unattended
// run, once with its data in parts (the form a large site gets by default) and
// once over MariaDB, installs the second through installdb.php, and times the
// queries of a list against each under `php -S` with memory_limit=128M: the
// time from request to the whole answer, over loopback HTTP, and the peak
// memory PHP allocated for each request.
//
//   node bench/large_site_php.mjs SITE_FOLDER QUERIES_FILE RUNS
//
// Needs VEXORA_BINARY and VEXORA_STAGED_RESOURCES, php, mariadbd; started by
// bench/large_site.sh.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { servePhp, startMariaDb, tempDir } = require('./lib/harness');
const vexora = require('./lib/vexora');

const LIMIT = '128M';

// A file PHP runs before each script: at the end of the request it adds the
// request's peak memory (what memory_limit is checked against) to a log.
function peakLogger() {
  const dir = tempDir('peak');
  const log = path.join(dir, 'peak.log');
  const prepend = path.join(dir, 'peak.php');
  fs.writeFileSync(prepend, `<?php register_shutdown_function(function () {
  file_put_contents(${JSON.stringify(log)}, memory_get_peak_usage(true) . "\\n", FILE_APPEND);
});\n`);
  return {
    options: ['-d', `auto_prepend_file=${prepend}`],
    // The peak of the latest request, in bytes.
    last: () => {
      const lines = fs.existsSync(log) ? fs.readFileSync(log, 'utf8').trim().split('\n') : [];
      return lines.length ? parseInt(lines[lines.length - 1], 10) : NaN;
    },
  };
}

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};
const mb = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;
const seconds = (start) => (Number(process.hrtime.bigint() - start) / 1e9).toFixed(1);

// Times each query RUNS times against search.php of the folder.
async function timeQueries(name, output, queries, runs) {
  const peak = peakLogger();
  const server = await servePhp(output, {}, ['-d', `memory_limit=${LIMIT}`, ...peak.options]);
  const rows = [];
  try {
    for (const query of queries) {
      const times = [];
      let peakBytes = 0;
      let hits = -1;
      for (let run = 0; run < runs; run++) {
        const start = process.hrtime.bigint();
        const response = await fetch(`${server.url}search.php?q=${encodeURIComponent(query)}`);
        const body = await response.text();
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
        const found = /Found (\d+) item/.exec(body);
        hits = found ? parseInt(found[1], 10) : (/No results|0 item/.test(body) ? 0 : -1);
        peakBytes = Math.max(peakBytes, peak.last());
      }
      rows.push({ query, time: median(times), hits, peak: peakBytes });
    }
  } finally {
    await server.close();
  }
  const failed = /PHP (Fatal|Warning)[^\n]*/.exec(server.log());
  return { name, rows, failed: failed ? failed[0] : '' };
}

async function main() {
  const [site, queriesFile, runsText] = process.argv.slice(2);
  const queries = fs.readFileSync(queriesFile, 'utf8').split('\n').map((l) => l.trim()).filter(Boolean);
  const runs = Math.max(1, parseInt(runsText || '3', 10));
  if (!vexora.available)
    throw new Error('VEXORA_BINARY and VEXORA_STAGED_RESOURCES must name the program and its resources');

  let start = process.hrtime.bigint();
  const split = vexora.build(site, { Script: { ScriptType: 2 } });
  const parts = fs.readdirSync(split).filter((f) => /^webdata-[wpt]\d+\.php$/.test(f));
  console.log(`PHP engine in parts: built in ${seconds(start)} s; ${parts.length} parts, webdata.php `
    + `${fs.statSync(path.join(split, 'webdata.php')).size} bytes`);

  const db = await startMariaDb(['--innodb-buffer-pool-size=256M']);
  let results;
  try {
    start = process.hrtime.bigint();
    const mysql = vexora.build(site, { Script: { ScriptType: 2, UseDatabaseSearch: 1, DatabaseType: 1,
      MySQLHost: `localhost:${db.socket}`, MySQLUser: 'root' } });
    console.log(`PHP engine over MariaDB: built in ${seconds(start)} s; webdata.php `
      + `${(fs.statSync(path.join(mysql, 'webdata.php')).size / 1048576).toFixed(1)} MB`);
    const peak = peakLogger();
    start = process.hrtime.bigint();
    const log = execFileSync('php', ['-d', `memory_limit=${LIMIT}`, ...peak.options, 'installdb.php'],
      { cwd: mysql, maxBuffer: 64 * 1024 * 1024 }).toString();
    const installed = /Installed[^\n]*/.exec(log);
    console.log(`installdb.php: ${seconds(start)} s, peak ${mb(peak.last())} of ${LIMIT}; `
      + `${installed ? installed[0] : 'no "Installed" line'}`);

    results = [await timeQueries('php-parts', split, queries, runs), await timeQueries('mysql', mysql, queries, runs)];
  } finally {
    await db.stop();
  }

  console.log(`\n${queries.length} queries, ${runs} run(s) each, under php -S with memory_limit=${LIMIT}: `
    + 'median time from request to the whole answer (hits, peak memory of the request)');
  console.log(`${'query'.padEnd(20)}${results.map((r) => r.name.padStart(30)).join('')}`);
  queries.forEach((query, i) => {
    console.log(query.padEnd(20) + results.map((r) => {
      const row = r.rows[i];
      return `${row.time.toFixed(1)} ms (${row.hits}, ${mb(row.peak)})`.padStart(30);
    }).join(''));
  });
  for (const r of results) {
    const times = r.rows.map((row) => row.time);
    const peaks = r.rows.map((row) => row.peak);
    const missing = r.rows.filter((row) => row.hits < 0).map((row) => row.query);
    console.log(`${r.name.padEnd(10)} median ${median(times).toFixed(1)} ms, slowest ${Math.max(...times).toFixed(1)} ms; `
      + `peak memory median ${mb(median(peaks))}, largest ${mb(Math.max(...peaks))} of ${LIMIT}`
      + (missing.length ? `; no result count for ${missing.join(', ')}` : '')
      + (r.failed ? `; ${r.failed}` : ''));
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
