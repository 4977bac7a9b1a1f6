'use strict';
// A static file server on 127.0.0.1 and a headless Chromium for the tests.

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css' };

function serveFolder(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

function chromiumPath() {
  return process.env.VEXORA_CHROMIUM || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
}

async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox'] });
}

// Folders of one test file, removed when it ends.
const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});

function tempDir(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `vexora-${name}-`));
  made.push(dir);
  return dir;
}

module.exports = { serveFolder, launch, chromiumPath, tempDir };

// PHP's built-in web server on 127.0.0.1 serving a folder.
const { spawn } = require('node:child_process');
const net = require('node:net');

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, child) {
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null) throw new Error('the server ended early');
    const ok = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`nothing listens on port ${port}`);
}

async function servePhp(root, env, phpOptions) {
  const port = await freePort();
  const child = spawn('php', ['-d', 'error_reporting=-1', ...(phpOptions || []), '-S', `127.0.0.1:${port}`, '-t', root], { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...(env || {}) } });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  await waitForPort(port, child);
  return {
    url: `http://127.0.0.1:${port}/`,
    log: () => log,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.on('exit', resolve);
      child.kill('SIGTERM');
    }),
  };
}

module.exports.servePhp = servePhp;
module.exports.freePort = freePort;
module.exports.waitForPort = waitForPort;

// A MariaDB server of its own: a data folder in a temporary directory and
// a socket, no network; extra: more server options. Returns the socket path
// and a stop function.
async function startMariaDb(extra) {
  const { execFileSync } = require('node:child_process');
  const base = tempDir('mariadb');
  const data = path.join(base, 'data');
  const socket = path.join(base, 'db.sock');
  const asRoot = process.getuid && process.getuid() === 0 ? ['--user=root'] : [];
  execFileSync('mariadb-install-db', ['--no-defaults', `--datadir=${data}`, '--auth-root-authentication-method=normal',
    '--skip-test-db', ...asRoot], { stdio: 'ignore' });
  const child = spawn('mariadbd', ['--no-defaults', `--datadir=${data}`, `--socket=${socket}`, '--skip-networking',
    '--skip-log-bin', '--innodb-buffer-pool-size=16M', `--pid-file=${path.join(base, 'db.pid')}`, ...asRoot, ...(extra || [])],
  { stdio: 'ignore' });
  for (let i = 0; i < 200; i++) {
    if (child.exitCode !== null) throw new Error('mariadbd ended early');
    const ok = fs.existsSync(socket) && await new Promise((resolve) => {
      const s = net.connect(socket, () => { s.end(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (ok) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const sql = (statement) => execFileSync('mariadb', ['--no-defaults', '-S', socket, '-uroot', '-N', '-B', '-e', statement]).toString();
  return {
    socket,
    sql,
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.on('exit', () => { fs.rmSync(base, { recursive: true, force: true }); resolve(); });
      child.kill('SIGTERM');
    }),
  };
}

module.exports.startMariaDb = startMariaDb;

// True when the tables installdb.php loaded hold, byte for byte, what
// webdata.php in dir holds (read through config.php's connection). The file is
// included whole here, so keep it to a size PHP holds without a memory limit.
function installedMatchesWebData(dir) {
  const { execFileSync } = require('node:child_process');
  const code = `
    include 'config.php'; include 'webdata.php';
    $want = array();
    foreach ($arrFiles as $r) $want[] = implode("\\x01", $r);
    foreach ($arrHitInfo as $e) { $p = explode(',', $e); for ($i = 1; $i + 1 < count($p); $i += 2) $want[] = $p[0] . "\\x01" . $p[$i] . "\\x01" . $p[$i + 1]; }
    list($server, $socket) = explode(':', $host, 2);
    $db = new mysqli($server, $user, $password, $databasename, null, $socket);
    $got = array();
    $t = function ($n) { return '\`' . str_replace('\`', '\`\`', $n) . '\`'; };
    foreach ($db->query('SELECT * FROM ' . $t($tabledataname) . ' ORDER BY FileID', MYSQLI_USE_RESULT) as $r) $got[] = implode("\\x01", $r);
    foreach ($db->query('SELECT Word, FileID, Count FROM ' . $t($tablewordname) . ' ORDER BY Word, FileID', MYSQLI_USE_RESULT) as $r) $got[] = implode("\\x01", $r);
    echo $want === $got ? 'same' : 'different: ' . count($want) . ' rows in webdata.php, ' . count($got) . ' in the tables, first difference at ' . key(array_diff_assoc($want, $got));`;
  return execFileSync('php', ['-d', 'memory_limit=-1', '-r', code], { cwd: dir }).toString();
}

module.exports.installedMatchesWebData = installedMatchesWebData;
