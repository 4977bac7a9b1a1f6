'use strict';
// Makes search engines from fixture pages the way the build does: the web
// data file, the search script file (configuration block plus the wrapped
// script source) and the rewritten template. Used until the tests can run
// the program's own build.

const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..', '..');
const RESOURCES = path.join(ROOT, 'resources');

const TYPES = [
  { name: 'JS', ext: 'html', prefix: '', array: 'new Array' },
  { name: 'ASP', ext: 'asp', prefix: '', array: 'new Array' },
  { name: 'PHP', ext: 'php', prefix: '$', array: 'array' },
];

// JavaScript's escape(), one UTF-16 code unit at a time.
function jsEscape(text) {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    const ch = text[i];
    if (/[A-Za-z0-9@*_+\-./]/.test(ch)) out += ch;
    else if (c < 256) out += '%' + c.toString(16).toUpperCase().padStart(2, '0');
    else out += '%u' + c.toString(16).toUpperCase().padStart(4, '0');
  }
  return out;
}

// The excluded-word list as quoted items, by the rules of the build.
function convertExcluded(value) {
  let t = '"' + value + '"';
  let i = 0;
  while (true) {
    i = t.indexOf(',', i);
    if (i < 0) break;
    const next = t[i + 1];
    const plain = next !== ',' && i + 1 !== t.length - 1;
    if (!plain && (i === 1 || t[i - 2] === ',')) { i += 1; continue; }
    if (i > 1) { t = t.slice(0, i) + '"' + t.slice(i); i += 1; }
    if (i + 1 !== t.length - 1) { t = t.slice(0, i + 1) + '"' + t.slice(i + 1); i += 2; } else i += 1;
  }
  return t;
}

const STOP_WORDS = 'about,above,after,again,all,also,am,an,and,any,are,as,at,back,be,been,before,behind,being,below,but,by,can,click,do,does,done,each,else,etc,ever,every,few,for,from,generally,get,go,gone,has,have,hello,here,how,if,in,into,is,it,just,keep,later,let,like,lot,lots,made,make,makes,many,may,me,more,most,much,must,my,need,no,not,now,of,often,on,only,or,other,others,our,out,over,please,put,so,some,such,than,that,the,their,them,then,there,these,they,this,try,to,up,us,very,want,was,we,well,what,when,where,which,why,will,with,within,you,your,yourself';

const DEFAULTS = {
  TRANSLATEYourSearch: 'Your search', TRANSLATENewSearch: 'New Search', TRANSLATECloseWindow: 'Close Window',
  TRANSLATEFind: 'Found', TRANSLATEItems: 'item(s)', TRANSLATEResultPage: 'Result Page',
  TRANSLATEPrevious: 'Previous', TRANSLATENext: 'Next',
  MatchingStrategy: 0, SearchStrategy: 0, OutputItemsPerPage: 10, MatchCaseSensitive: 0, LinkTarget: '',
  OutputWindowType: 0,
  OutPutNewWinProp: 'resizable=yes,scrollbars=yes,toolbar=yes,menubar=yes,location=no,directories=no,width=590,height=300',
  OutPutNewWindowOpenMode: 0, SearchFormFrame: 'search', OutPutTarget: 'result', ChangeLinkCaseProp: 0,
  NumberSearchResult: 1, OutputMaxCharsPerResultText: 200, OutputResultTitle: 1, OutputResultText: 1,
  OutputResultUrl: 1, OutputResultInfo: 1, OutputFileSize: 1, OutputFileDate: 1, NoHorizLine: 0, NoPoweredBy: 0,
  fonts: {
    ResultTitle: ['', 0, 3, 'Arial', 0, '#0000ff', 1], ResultText: ['', 0, 2, 'Arial', 0, '#000000', 0],
    ResultUrl: ['', 0, 2, 'Arial', 0, '#008000', 0], ResultInfo: ['', 0, 2, 'Arial', 0, '#000000', 0],
    HitTitle: ['', 0, 3, 'Arial', 0, '#cc0033', 1], HitText: ['', 0, 2, 'Arial', 0, '#cc0033', 0],
  },
  DecorateBefore: '', DecorateAfter: '', AddLinksParameters: '',
  ExcludedSearchWords: 'a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,1,2,3,4,5,6,7,8,9,0,' + STOP_WORDS,
  RootReplaceURL: '', UseDatabaseSearch: 0, DatabaseType: 0, bNoSpace: 0,
  InternetSearchURL: 'https://duckduckgo.com/search?q=',
};

// The configuration block of the search script file, with "\n" line breaks.
function configBlock(type, o) {
  const p = type.prefix;
  const js = type.name === 'JS';
  const decorate = (v) => v.replace(/\r\n/g, '').replace(/\\/g, '\\\\').replace(/"/g, '\\"');
  let out = '';
  if (type.name === 'ASP') out += '<script LANGUAGE="JavaScript" RUNAT="Server">\n\n';
  if (type.name === 'PHP') out += '<?php \n\n';
  out += '//Translate search result info into your language\n';
  out += `${p}StrYourSearch="${o.TRANSLATEYourSearch}"; //Your search\n`;
  out += `${p}StrNewSearch="${o.TRANSLATENewSearch}"; //New Search\n`;
  out += `${p}StrCloseWindow="${o.TRANSLATECloseWindow}"; //Close Window\n`;
  out += `${p}StrFind="${o.TRANSLATEFind}"; //Find\n`;
  out += `${p}StrItems="${o.TRANSLATEItems}"; //items\n`;
  out += `${p}strResultPage="${o.TRANSLATEResultPage}"; //Result Page\n`;
  out += `${p}strPrevious="${o.TRANSLATEPrevious}"; //Previous\n`;
  out += `${p}strNext="${o.TRANSLATENext}"; //Next\n\n`;
  out += '//Options for the search engine\n';
  out += `${p}MatchingStrategy=${o.MatchingStrategy}; //0:Use all words,1:Use any words,2:Use exact phrase\n`;
  out += `${p}SearchStrategy=${o.SearchStrategy}; //0:search all text,1:Search title,2:Search keywords,3:Search description,4:Search File name\n`;
  out += `${p}ItemsPerPage=${o.OutputItemsPerPage}; //Display how many items of search result on per page\n`;
  out += `${p}MatchCaseSensitive=${o.MatchCaseSensitive}; //0:Not case sensitive,1:case sensitive\n`;
  out += `${p}ResultLinkTarget="${o.LinkTarget}"; //default value: "", can be "_self", "_top", "_blank", "_parent" or name you defined\n`;
  if (js) {
    out += `${p}OutPutWindowType=${o.OutputWindowType}; //0:same window,1:new window,2:use frame,3:use iframe\n`;
    out += `${p}OutPutNewWindowProperty="${o.OutPutNewWinProp}";\n`;
    out += `${p}OutPutNewWindowOpenMode=${o.OutPutNewWindowOpenMode}; //0:Always open new window,1:Reuse the window opened\n`;
  }
  out += `${p}SearchFormFrame="${o.SearchFormFrame}"; //The search box frame name\n`;
  out += `${p}OutputTarget="${o.OutPutTarget}"; //default value: "result", can be "_self", "_top", "_parent" or name you defined\n`;
  out += `${p}ChangeLinkCaseProp=${o.ChangeLinkCaseProp}; //0:Unchanged,1:to lower case,2:to upper case\n`;
  out += `${p}NumberSearchResult=${o.NumberSearchResult}; //0:Not display,1:Display number\n`;
  out += `${p}OutputMaxCharsPerResultText=${o.OutputMaxCharsPerResultText}; //how many characters of search result text will be output, default value: 200\n`;
  out += `${p}OutPutResultTitle=${o.OutputResultTitle}; //0: not output,1: output\n`;
  out += `${p}OutPutResultText=${o.OutputResultText}; //0: not output,1: output\n`;
  out += `${p}OutPutResultUrl=${o.OutputResultUrl}; //0: not output,1: output\n`;
  out += `${p}OutPutResultInfo=${o.OutputResultInfo}; //0: not output,1: output\n`;
  out += `${p}OutputFileSize=${o.OutputFileSize}; //0: not output,1: output\n`;
  out += `${p}OutputFileDate=${o.OutputFileDate}; //0: not output,1: output\n`;
  out += `${p}NoHorizLine=${o.NoHorizLine}; //0: has Horizontal lines,1: no\n`;
  out += `${p}NoPoweredBy=${o.NoPoweredBy}; //0: has Powered By info,1: no\n`;
  for (const group of ['ResultTitle', 'ResultText', 'ResultUrl', 'ResultInfo', 'HitTitle', 'HitText']) {
    const [cls, noFormat, size, face, shape, color, underline] = o.fonts[group];
    out += `${p}arr${group}Font=${type.array}("${cls}",${noFormat},'${size}','${face}',${shape},'${color}',${underline});\n`;
  }
  out += `${p}DecorateBefore="${decorate(o.DecorateBefore)}"; //Decorate HTML code before search results\n`;
  out += `${p}DecorateAfter="${decorate(o.DecorateAfter)}"; //Decorate HTML code after search results\n`;
  out += `${p}AddLinksParameters="${o.AddLinksParameters}"; //Add parameters to the search result link\n`;
  const excluded = convertExcluded(o.ExcludedSearchWords);
  out += `${p}ExcludedSearchWords=${p ? `array(${excluded})` : `[${excluded}]`};\n`;
  if (type.name === 'PHP') out += `${p}InternetSearchURL="${o.InternetSearchURL}";\n`;
  out += `${p}RootReplaceURL="${o.RootReplaceURL.replace(/\\/g, '\\\\')}";\n\n`;
  if (type.name === 'PHP' && o.UseDatabaseSearch && o.DatabaseType === 1) out += 'include("config.php");\n\n';
  out += `${p}VXRWebsite="https://vexora.example/";${p}VXREmail="support@vexora.example";${p}VXRAuthor="Vexora";`;
  out += `${p}CurScriptType="${type.name}";${p}bNoSpace=${o.bNoSpace};`;
  return out;
}

// ---------------------------------------------------------------------------
// Indexing of fixture pages: stored texts and weighted word counts.

const SEPARATORS = ' \t\n\x0B\f\r!()+={}[]|:;"\'<,>?/';
const LEAD = '~`@^* -_\\.';
const TRAIL = '~`@#$%^&* -_\\.';
const isEastAsian = (c) => (c >= 0x3040 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7ff);

// noSpace: an East Asian character set, where every double-byte character pairs.
function splitWords(text, excluded, noSpace) {
  const isPair = noSpace ? (c) => c >= 0x80 : isEastAsian;
  const words = [];
  let cur = '';
  const end = () => {
    let w = cur.trim();
    while (w && LEAD.includes(w[0])) w = w.slice(1);
    while (w && TRAIL.includes(w[w.length - 1])) w = w.slice(0, -1);
    if (Buffer.byteLength(w) >= 2 && !(',' + excluded + ',').includes(',' + w.toLowerCase() + ',')) words.push(w);
    cur = '';
  };
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (isPair(c)) {
      end();
      cur = text[i] + (i + 1 < text.length && isPair(text.charCodeAt(i + 1)) ? text[i + 1] : '');
      end();
    } else if (SEPARATORS.includes(text[i])) end();
    else cur += text[i];
  }
  end();
  return words;
}

// Texts are stored as the page wrote them, without double quotes and dollar signs.
function storedText(v) {
  return String(v || '').replace(/["$]/g, '');
}

function storedField(v) {
  return String(v || '').replace(/["$]/g, ' ');
}

// A value as the build writes it: a JavaScript or PHP double-quoted literal.
function literal(value, php) {
  const text = String(value);
  if (php) return '"' + text.replace(/[\\"$]/g, '\\$&').replace(/\n/g, '\\n').replace(/\r/g, '\\r') + '"';
  return JSON.stringify(text).replace(/'/g, "\\'").replace(/<\//g, '<\\/').replace(/<!/g, '\\x3C!')
    .replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

function pageNameWord(url) {
  let u = url;
  for (const name of ['index.htm', 'index.html', 'index.php', 'index.asp', 'Default.htm', 'Default.asp']) {
    if (u.endsWith(name)) { u = u.slice(0, -name.length); break; }
  }
  if (!u) return '';
  if (u.endsWith('/') || u.endsWith('\\')) u = u.slice(0, -1);
  const cut = Math.max(u.lastIndexOf('/'), u.lastIndexOf('\\'));
  return cut >= 0 ? u.slice(cut + 1) : u;
}

// pages: [{ name, title, keywords, description, text, date, size }]; FileIDs
// are given in order from 1.
function indexPages(pages, options) {
  const excluded = options.ExcludedSearchWords;
  const files = [];
  const words = new Map();
  pages.forEach((page, i) => {
    const id = page.id || i + 1;
    const rec = {
      id, name: page.name, date: page.date || '25 Mar 2006', title: storedField(page.title),
      keywords: storedField(page.keywords), description: storedField(page.description),
      text: storedText(page.text), size: page.size || 4,
    };
    files.push(rec);
    const counts = new Map();
    for (const w of splitWords(rec.text, excluded, options.bNoSpace === 1)) counts.set(w.toLowerCase(), (counts.get(w.toLowerCase()) || 0) + 1);
    const head = pageNameWord(rec.name) + '  ' + rec.title + '  ' + rec.keywords + '  ' + rec.description;
    for (const w of splitWords(head, excluded, options.bNoSpace === 1)) counts.set(w.toLowerCase(), (counts.get(w.toLowerCase()) || 0) + 4);
    for (const [w, n] of counts) {
      if (!words.has(w)) words.set(w, []);
      words.get(w).push([id, Math.min(n, 32000)]);
    }
  });
  files.sort((a, b) => a.id - b.id);
  // The database orders the words by their bytes in the site's character set.
  const bytes = options.encoding ? (w) => encode(w, options.encoding) : (w) => Buffer.from(w);
  const sorted = [...words.keys()].sort((a, b) => Buffer.compare(bytes(a), bytes(b)));
  return { files, words: sorted.map((w) => [w, words.get(w)]) };
}

function webData(type, index, stripText) {
  const php = type.name === 'PHP';
  const entries = index.words.map(([w, list]) => literal(w + list.map(([id, n]) => `,${id},${n}`).join(''), php));
  let out = '';
  if (type.name === 'JS') out += 'arrHitInfo=[';
  if (type.name === 'ASP') out += '<% @language=vbscript codepage=65001%><script LANGUAGE="JavaScript" RUNAT="Server">arrHitInfo=[';
  if (php) out += '<?php $arrHitInfo=array(';
  out += entries.join(',');
  out += php ? '); $arrFiles=array(' : ']; arrFiles=new Array();';
  index.files.forEach((f, n) => {
    out += php ? 'array(' : `arrFiles[${n}]=new Array(`;
    out += [f.id, ...[f.name, f.date, f.title, f.keywords, f.description, stripText ? '' : f.text].map((v) => literal(v, php)), f.size].join(',');
    out += php ? '),' : ');';
  });
  if (type.name === 'ASP') out += '</script>';
  if (php) out += '); ?>';
  return out;
}

const crlf = (text) => text.replace(/\r?\n/g, '\r\n');

// A text in another character set, through iconv.
function encode(text, encoding) {
  return require('node:child_process').execFileSync('iconv', ['-f', 'UTF-8', '-t', encoding], { input: text });
}

// A shipped PHP script as the build stages it: each line "//@include NAME"
// replaced by the file NAME, relative to the script's folder.
function readPhpSource(relative) {
  const file = path.join(RESOURCES, 'Script', 'PHP', relative);
  return fs.readFileSync(file, 'utf8').replace(/\/\/@include ([^\r\n]+)/g, (line, name) =>
    fs.readFileSync(path.join(path.dirname(file), name), 'utf8').replace(/\n$/, ''));
}

// The search script file for a script type.
function searchScript(type, options) {
  let out = configBlock(type, options);
  if (type.name !== 'PHP') {
    const source = fs.readFileSync(path.join(RESOURCES, 'Script', type.name, 'searchfunc.source.js'), 'utf8');
    out += 'eval(unescape("' + jsEscape(source) + '"));\n\n';
    if (type.name === 'ASP') out += '</script>\n\n';
  }
  if (type.name === 'PHP') {
    const mysql = options.UseDatabaseSearch && options.DatabaseType === 1;
    const source = readPhpSource(mysql ? 'mysql/searchfuncmysql.php' : 'searchfunc.php');
    for (const line of source.replace(/\r?\n$/, '').split(/\r?\n/)) out += line + '\n';
    out += '?>';
  }
  return crlf(out);
}

// The template's search page as the build rewrites it.
function rewriteSearchPage(type, text, options) {
  const out = [];
  let dropping = false;
  for (let line of text.replace(/\r?\n$/, '').split(/\r?\n/)) {
    if (dropping) {
      const close = line.indexOf('</IFRAME>');
      if (close < 0) continue;
      line = line.slice(close + 9);
      dropping = false;
    }
    if (type.name !== 'JS') {
      const at = line.indexOf('name="formSear"');
      if (at >= 0) {
        const w = options.OutputWindowType;
        const attr = w === 1 ? 'target="_blank" ' : w >= 2 ? `target="${options.OutPutTarget}" ` : '';
        const pos = Math.min(line.length, at + 16);
        line = line.slice(0, pos) + attr + line.slice(pos);
      }
    }
    if (options.UseDatabaseSearch) {
      line = line.split('#include file="webdata.asp"').join('');
      line = line.split('include("webdata.php");').join('');
    }
    if (options.OutputWindowType !== 3) {
      const open = line.indexOf('<IFRAME');
      if (open >= 0 && line.includes('name="result"')) {
        const close = line.indexOf('</IFRAME>', open);
        if (close >= 0) line = line.slice(0, open) + line.slice(close + 9);
        else { line = line.slice(0, open); dropping = true; }
      }
    }
    out.push(line);
  }
  return out.join('\r\n') + '\r\n';
}

function copyTree(from, to) {
  fs.mkdirSync(to, { recursive: true });
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const a = path.join(from, entry.name);
    const b = path.join(to, entry.name);
    if (entry.isDirectory()) copyTree(a, b);
    else fs.copyFileSync(a, b);
  }
}

// Builds a search engine of a script type ("JS", "ASP", "PHP") for the
// fixture pages into dir; returns dir.
function buildEngine(dir, typeName, pages, overrides) {
  const type = TYPES.find((t) => t.name === typeName);
  const options = { ...DEFAULTS, ...(overrides || {}) };
  options.fonts = { ...DEFAULTS.fonts, ...((overrides && overrides.fonts) || {}) };
  const template = path.join(RESOURCES, 'Template', type.name, 'Simple');
  copyTree(template, dir);
  const w = options.OutputWindowType;
  if (w !== 2) fs.rmSync(path.join(dir, 'framesearch.html'), { force: true });
  if (w !== 2 && w !== 3) fs.rmSync(path.join(dir, 'result.html'), { force: true });
  const page = `search.${type.ext}`;
  if (!(type.name === 'JS' && w === 3)) {
    fs.writeFileSync(path.join(dir, page),
      rewriteSearchPage(type, fs.readFileSync(path.join(template, page), 'utf8'), options));
  }
  if (type.name === 'PHP' && options.UseDatabaseSearch && options.DatabaseType === 1) {
    const mysql = path.join(RESOURCES, 'Script', 'PHP', 'mysql');
    fs.copyFileSync(path.join(mysql, 'installdb.php'), path.join(dir, 'installdb.php'));
    fs.copyFileSync(path.join(mysql, 'readme.dat'), path.join(dir, 'readme.txt'));
    const m = { host: 'localhost', user: 'root', password: '', database: 'VXRWebDataDB', tableData: 'VXRTableIndexData',
      tableWord: 'VXRTableWordList', ...(options.mysql || {}) };
    fs.writeFileSync(path.join(dir, 'config.php'), crlf('<?php\n//Settings of mysql database connection\n'
      + '//The host,user and password for MySQL you can get from your host provider, and sometime you can get only\n'
      + '//one database and have a fixed database name, you need to assign the name to $databasename below.\n\n'
      + `$host="${m.host}"; // MySQL hostname, default: "localhost"\n`
      + `$user="${m.user}"; // MySQL user, default: "root"\n`
      + `$password="${m.password}"; // MySQL password, default: ""\n`
      + `$databasename="${m.database}"; // Name of the database\n`
      + `$tabledataname="${m.tableData}"; // Name of the table Index-Data\n`
      + `$tablewordname="${m.tableWord}"; // Name of the table Word-List\n`
      + (m.installKey ? `$installkey="${m.installKey}"; // What installdb.php asks for in a browser; keep it secret\n` : '')
      + '?>\n'));
  }
  const index = indexPages(pages, options);
  fs.writeFileSync(path.join(dir, `webdata.${type.name.toLowerCase()}`), webData(type, index, options.OutDescripMeta === 1));
  fs.writeFileSync(path.join(dir, `searchfunc.${type.name.toLowerCase()}`), searchScript(type, options));
  if (options.encoding) {
    // The whole site in another character set, as a user with such a site has it.
    for (const name of [`webdata.${type.name.toLowerCase()}`, page]) {
      const file = path.join(dir, name);
      const text = fs.readFileSync(file, 'utf8').replace('<meta charset="utf-8">', `<meta charset="${options.encoding}">`)
        .replace("header('Content-Type: text/html; charset=utf-8')", `header('Content-Type: text/html; charset=${options.encoding}')`);
      fs.writeFileSync(file, encode(text, options.encoding));
    }
  }
  return { dir, index, options };
}

module.exports = { buildEngine, indexPages, webData, jsEscape, convertExcluded, configBlock, readPhpSource, DEFAULTS, RESOURCES, TYPES };
