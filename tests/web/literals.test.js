'use strict';
// The literals of the escaping writers, for every input the writers' fuzz
// target keeps in its corpus, handed to Node.js and PHP themselves: each parses
// and gives back exactly the text (as a browser decodes the page's bytes) or
// the bytes (PHP). The fuzz target's own readers check the same in-process.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { execFileSync } = require('node:child_process');
const { tempDir } = require('./lib/harness');

const emitter = process.env.VEXORA_WRITERS_FUZZ;
const corpus = path.resolve(__dirname, '..', 'fuzz', 'corpus', 'writers_fuzz');
const skip = emitter && fs.existsSync(emitter) ? false : 'VEXORA_WRITERS_FUZZ not set';
// How a browser names the character sets of the rows the target uses.
const LABELS = { 0: 'windows-1252', 5: 'big5', 7: 'euc-kr', 8: 'gbk', 13: 'iso-2022-jp', 16: 'windows-1252',
  26: 'euc-kr', 27: 'shift_jis', 31: 'utf-8', 33: 'windows-1251', 41: 'euc-jp' };
const STATEFUL = new Set([13]);

const lines = (file) => {
  const bytes = fs.readFileSync(file);
  const out = [];
  let start = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 0x0a) { out.push(bytes.subarray(start, i)); start = i + 1; }
  }
  return out;
};

let folder;
function emitted() {
  if (!folder) {
    folder = tempDir('literals');
    execFileSync(emitter, [corpus], { env: { ...process.env, VEXORA_LITERAL_EMIT: folder }, stdio: 'ignore' });
  }
  return folder;
}

test('JavaScript reads every literal back as its text', { skip }, () => {
  const dir = emitted();
  let checked = 0;
  let skipped = 0;
  for (const name of fs.readdirSync(dir).filter((n) => /^js-\d+\.txt$/.test(n))) {
    const row = Number(name.match(/\d+/)[0]);
    const decoder = new TextDecoder(LABELS[row]);
    const literals = lines(path.join(dir, name));
    const bytes = lines(path.join(dir, `js-${row}.bytes`)).map((b) => Buffer.from(b.toString(), 'hex'));
    const utf16 = lines(path.join(dir, `js-${row}.utf16`)).map((b) => b.toString());
    assert.equal(literals.length, bytes.length);
    literals.forEach((literal, i) => {
      const source = decoder.decode(literal);
      assert.doesNotMatch(source, /<\/script|<!--|[\n\r\u2028\u2029]/i, source);
      const value = vm.runInNewContext(`(${source})`);
      assert.equal(typeof value, 'string');
      // The text the program meant (its own decoding of the whole characters) is
      // checked where Node's decoder reads those bytes the same way; broken
      // characters are decoded differently by every decoder.
      const meant = String.fromCharCode(...(utf16[i].match(/.{4}/g) || []).map((h) => parseInt(h, 16)));
      if (!STATEFUL.has(row) && decoder.decode(bytes[i]) !== meant) {
        skipped++;
        return;
      }
      assert.equal(value, meant, `row ${row}: ${source}`);
      checked++;
    });
  }
  assert.ok(checked >= 50, `${checked} literals checked, ${skipped} left out`);
});

test('PHP parses every literal and gives back its bytes', { skip }, () => {
  const dir = emitted();
  const literals = lines(path.join(dir, 'php.txt'));
  const expected = lines(path.join(dir, 'php.bytes')).map((b) => b.toString());
  const script = Buffer.concat([Buffer.from('<?php\n$values = array(\n'),
    ...literals.flatMap((l) => [l, Buffer.from(',\n')]),
    Buffer.from(');\nforeach ($values as $value) echo bin2hex($value), "\\n";\n')]);
  const file = path.join(dir, 'cases.php');
  fs.writeFileSync(file, script);
  execFileSync('php', ['-l', file], { stdio: 'pipe' });
  const output = execFileSync('php', ['-d', 'error_reporting=-1', file]).toString().split('\n').slice(0, -1);
  assert.equal(output.length, expected.length);
  output.forEach((hex, i) => assert.equal(hex, expected[i], literals[i].toString('latin1')));
});
