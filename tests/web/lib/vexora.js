'use strict';
// Search engines built by the program itself: the fixture pages written as
// a site folder, a project of its own and an unattended run of vexora.

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { tempDir } = require('./harness');

const binary = process.env.VEXORA_BINARY;
const resources = process.env.VEXORA_STAGED_RESOURCES;
const available = Boolean(binary && resources && fs.existsSync(binary));

const escapeHtml = (text) => String(text || '').replace(/"/g, '&quot;');

function writeSite(pages) {
  const site = tempDir('site');
  const when = new Date('2006-03-25T12:00:00Z');
  for (const page of pages) {
    const file = path.join(site, page.name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, '<html><head><title>' + page.title + '</title>'
      + `<meta name="keywords" content="${escapeHtml(page.keywords)}">`
      + `<meta name="description" content="${escapeHtml(page.description)}">`
      + '</head><body>\n<p>' + page.text + '</p>\n</body></html>\n');
    fs.utimesSync(file, when, when);
  }
  return site;
}

function iniText(sections) {
  let text = '';
  for (const [section, keys] of Object.entries(sections)) {
    text += `[${section}]\n`;
    for (const [key, value] of Object.entries(keys)) text += `${key}=${value}\n`;
  }
  return text;
}

// Builds the search engine of the site; sections: { Script: { ScriptType: 2 }, ... };
// profile: sections of the user's profile.ini, such as { Customize: { WebSearchURL: ... } }.
function build(site, sections, profile) {
  const home = tempDir('home');
  const output = path.join(home, 'output') + '/';
  fs.mkdirSync(output);
  const all = {
    Output: { OutputPath: output },
    Script: { SelCodePage: 31 },
    Files: { IndexSiteNumMode: 0, OneFolderUrl: site + '/', CheckReplacePath: 1, ReplaceURL: '' },
  };
  for (const [section, keys] of Object.entries(sections || {})) all[section] = { ...(all[section] || {}), ...keys };
  fs.mkdirSync(path.join(home, 'user', 'Projects', 'site'), { recursive: true });
  fs.writeFileSync(path.join(home, 'user', 'Projects', 'site', 'Options.ini'), iniText(all));
  if (profile) {
    fs.mkdirSync(path.join(home, 'config', 'vexora'), { recursive: true });
    fs.writeFileSync(path.join(home, 'config', 'vexora', 'profile.ini'), iniText(profile));
  }
  const env = { ...process.env, VEXORA_HOME: path.join(home, 'user'), XDG_CONFIG_HOME: path.join(home, 'config'),
    VEXORA_RESOURCES: resources, LANG: 'C.UTF-8' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  delete env.LC_ALL;
  execFileSync(binary, ['--headless', '-i:site'], { env, stdio: 'pipe', timeout: 300000, maxBuffer: 256 * 1024 * 1024 });
  return output;
}

module.exports = { available, writeSite, build };
