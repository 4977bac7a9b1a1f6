'use strict';
// The search core that the JavaScript and the ASP engines share: written
// in syntax classic ASP's JScript runs, one file for both, and its ASP
// host (arrays of webdata.asp or rows of the Access database) run here in
// Node, since no ASP server runs on Linux.

const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const acorn = require('acorn');
const { configBlock, indexPages, webData, jsEscape, DEFAULTS, RESOURCES, TYPES } = require('./lib/engine');
const { pages } = require('./lib/pages');

const core = path.join(RESOURCES, 'Script', 'JS', 'searchfunc.source.js');
const pageSearch = path.join(RESOURCES, 'Script', 'JS', 'psearchfunc.source.js');

describe('syntax for JScript 5', () => {
  for (const file of [core, pageSearch]) {
    test(path.basename(file), () => {
      const source = fs.readFileSync(file, 'utf8');
      assert.doesNotThrow(() => acorn.parse(source, { ecmaVersion: 3 }));
      const later = source.match(/\.(map|forEach|filter|reduce|some|every|trim|bind)\(|\bJSON\.|Object\.keys|Array\.isArray|[^\x00-\x7F]/g);
      assert.equal(later, null, `uses ${later}`);
    });
  }

  test('ASP serves the same core', () => {
    const asp = path.join(RESOURCES, 'Script', 'ASP', 'searchfunc.source.js');
    assert.equal(fs.realpathSync(asp), fs.realpathSync(core));
  });
});

// The ASP engine's JScript as the server runs it: configuration block,
// web data and the core in one global scope.
function aspEngine(options, withArrays) {
  const asp = TYPES.find((t) => t.name === 'ASP');
  const o = { ...DEFAULTS, ...options, fonts: DEFAULTS.fonts };
  const context = vm.createContext({});
  const strip = (text) => text.replace(/<%[^%]*%>/g, '').replace(/<\/?script[^>]*>/g, '');
  if (withArrays) vm.runInContext(strip(webData(asp, indexPages(pages, o))), context);
  vm.runInContext(strip(configBlock(asp, o)), context);
  vm.runInContext('eval(unescape("' + jsEscape(fs.readFileSync(core, 'utf8')) + '"));', context);
  return context;
}

const titlesOf = (html) => [...html.matchAll(/<span class="vxr-title"[^>]*>(.*?)<\/span><\/a>/g)].map((m) => m[1].replace(/<[^>]+>/g, ''));

describe('ASP host', () => {
  test('writes the results of webdata.asp', () => {
    const asp = aspEngine({}, true);
    const html = asp.VxrServerPage('orchard', '', '/site/search.asp');
    assert.deepEqual(titlesOf(html), ['Apple orchard']);
    assert.match(html, /<mark class="vxr-hit"[^>]*>orchard<\/mark>/);
    assert.match(html, /Found 1 item\(s\)/);
    assert.match(html, /href="\/site\/search.asp" class="vxr-new"/);
    // Close Window is shown by the page itself when it stands in a window of its own.
    assert.match(html, /<a href="#" class="vxr-close" hidden onclick="window.close\(\);return false;">Close Window<\/a>/);
    assert.match(html, /window\.name=='result'\|\|window\.name=='search'/);
    assert.equal(asp.VxrServerPage('', '', '/search.asp'), '');
    const hostile = asp.VxrServerPage('zebra <script>x</script>', '', '/search.asp');
    assert.ok(!hostile.includes('<script>x'), hostile);
    assert.ok(hostile.includes('<strong>zebra script'), hostile);
    assert.ok(asp.VxrServerPage('zebra', '', '/search.asp').includes('&lt;b&gt;Bold&lt;/b&gt;'), 'the indexed title is escaped');
  });

  test('the rows of a database give the same results as the arrays', () => {
    const arrays = aspEngine({ OutputItemsPerPage: 50 }, true);
    const index = indexPages(pages, DEFAULTS);
    for (const query of ['apple', 'pear', 'kiwi', 'walnut', 'twin text', 'nobody']) {
      const db = aspEngine({ OutputItemsPerPage: 50 }, false);
      db.VxrDbReset(String(index.files.length));
      for (const key of db.VxrQueryKeys(query).split('\n')) {
        const entry = index.words.find(([w]) => w === key);
        for (const [id, count] of entry ? entry[1] : []) db.VxrDbAddHit(key, id, count);
      }
      const wanted = db.VxrDbFileIds().split(',').filter(Boolean).map(Number);
      // Rows come back in any order and with the texts as the indexer stored them.
      for (const f of index.files.filter((r) => wanted.includes(r.id)).reverse())
        db.VxrDbAddFile(f.id, f.name, f.date, f.title, f.keywords, f.description, f.text, f.size);
      db.VxrDbFinish();
      const fromRows = db.VxrServerPage(query, '1', '/search.asp');
      const fromArrays = arrays.VxrServerPage(query, '1', '/search.asp');
      assert.deepEqual(titlesOf(fromRows), titlesOf(fromArrays), query);
      assert.ok(titlesOf(fromRows).length > 0, query);
      if (query === 'nobody') assert.match(fromRows, /I don't\./);
    }
  });
});

describe('ASP host: the web search of a search that finds nothing', () => {
  const web = 'https://find.test/search?q=';
  const link = (html) => html.match(/<p class="vxr-web"><a class="vxr-web-link" href="([^"]*)" target="([^"]*)" rel="noopener">Search the web for <strong>(.*?)<\/strong><\/a><\/p>/);

  test('links to InternetSearchURL with the words encoded and escaped', () => {
    const asp = aspEngine({}, true);
    const none = asp.VxrServerPage('  zzqx \t <b>"\u00c4rger" & \u82f9  ', '', '/search.asp', web);
    assert.match(none, /Found 0 item\(s\)/);
    const found = link(none);
    assert.ok(found, none);
    assert.deepEqual(found.slice(1), ['https://find.test/search?q=zzqx%20%3Cb%3E%22%C3%84rger%22%20%26%20%E8%8B%B9', '_top',
      'zzqx &lt;b&gt;&quot;\u00c4rger&quot; &amp; \u82f9']);
    assert.ok(!none.includes('<b>'), none);
    // The address itself is escaped for the attribute; half a surrogate pair does not stop the page.
    assert.equal(link(asp.VxrServerPage('zzqx', '', '/search.asp', 'https://find.test/search?hl=en&q='))[1],
      'https://find.test/search?hl=en&amp;q=zzqx');
    assert.equal(link(asp.VxrServerPage('zzqx\ud800', '', '/search.asp', web))[1], 'https://find.test/search?q=zzqx%uD800');
    // Only excluded words found nothing either.
    assert.equal(link(asp.VxrServerPage('the and', '', '/search.asp', web))[1], 'https://find.test/search?q=the%20and');
  });

  test('no link when something is found or when the VBScript part hands no web search', () => {
    const asp = aspEngine({}, true);
    assert.doesNotMatch(asp.VxrServerPage('orchard', '', '/search.asp', web), /vxr-web/);
    assert.doesNotMatch(asp.VxrServerPage('zzqx', '', '/search.asp', ''), /vxr-web/);
    assert.doesNotMatch(asp.VxrServerPage('zzqx', '', '/search.asp'), /vxr-web/);
  });

  test('the result link target is kept', () => {
    const asp = aspEngine({ LinkTarget: '_blank' }, true);
    assert.equal(link(asp.VxrServerPage('zzqx', '', '/search.asp', web))[2], '_blank');
  });

  test('both VBScript parts hand their InternetSearchURL to the core', () => {
    for (const name of ['searchfunc.asp', 'access/searchfuncaccess.asp']) {
      const source = fs.readFileSync(path.join(RESOURCES, 'Script', 'ASP', name), 'utf8');
      const calls = [...source.matchAll(/VxrServerPage\((.*)\)\s*$/gm)].map((m) => m[1].split(/,(?=(?:[^"]*"[^"]*")*[^"]*$)/).map((a) => a.trim()));
      assert.equal(calls.length, 1, name);
      assert.deepEqual(calls[0], ['vxrQuery', 'vxrPage', 'Request.ServerVariables("SCRIPT_NAME") & ""', 'InternetSearchURL & ""'], name);
    }
  });
});

describe('built resources', () => {
  // Set by CTest to the staged share/vexora of the build tree.
  const staged = process.env.VEXORA_STAGED_RESOURCES;
  for (const [name, source] of [['JS/searchfunc.js', core], ['ASP/searchfunc.js', core], ['JS/psearchfunc.js', pageSearch]]) {
    test(`${name} is the escaped source`, { skip: staged ? false : 'VEXORA_STAGED_RESOURCES not set' }, () => {
      const lines = fs.readFileSync(path.join(staged, 'Script', name), 'utf8').split('\n');
      assert.equal(lines.join(''), jsEscape(fs.readFileSync(source, 'utf8')));
    });
  }
});
