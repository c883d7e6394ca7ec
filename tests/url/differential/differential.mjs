// Differential test: the URL parser and URL patterns of orv_url (through the
// oracle program) against whatwg-url and urlpattern-polyfill, on generated
// and hostile inputs. Usage: node differential.mjs <oracle> <node_modules>
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';

const [oracle, modules] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'noop.js'));
const { URL: RefURL } = require('whatwg-url');
const { URLPattern } = require('urlpattern-polyfill/urlpattern');

// A small seeded generator, so that every run checks the same inputs.
function prng(seed) {
  return () => {
    seed |= 0; seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = prng(20261215);
const pick = (list) => list[Math.floor(random() * list.length)];

const hostile = [
  'http://127.0.0.1:3000', 'http://127.1:3000', 'http://0x7f.1:3000', 'http://2130706433:3000', 'http://0177.0.0.1',
  'http://127.0.0.1.:3000', 'http://127.0.0.1.evil.com:3000', 'http://evil127.0.0.1:3000', 'http://127.0.0.1@evil.example',
  'http://evil@127.0.0.1:3000', 'http://127.0.0.1:3000@evil.example', 'http://[::1]:3000', 'http://[::ffff:127.0.0.1]:3000',
  'http://localhost:3000', 'http://LOCALHOST:3000', 'http://%6c%6fcalhost:3000', 'http://localhost.:3000',
  'http://localhost.evil:3000', 'http://xlocalhost:3000', 'http://ｌｏｃａｌｈｏｓｔ:3000', 'http://127。0。0。1:3000',
  'https://127.0.0.1:3000', 'ws://localhost:3000', 'file://127.0.0.1/', 'blob:http://127.0.0.1:3000/x', 'null', '',
  'http://127.0.0.1:65536', 'http://127.0.0.1:0', 'http://127.0.0.1:00080', 'http://127.0.0.1\\@evil', 'http:127.0.0.1:3000',
  'http:/127.0.0.1:3000', 'http:\\\\127.0.0.1:3000', 'http://127.0.0.1%2f@evil', 'http://local%00host', 'http://[::127.0.0.1]',
  'http://[0:0::1]', 'http://1.2.3.4.5', 'http://0x100000000', 'http://4294967295', 'http://999999999999', 'http://1.0x.0',
];

const schemes = ['http:', 'https:', 'HTTP:', 'ws:', 'file:', 'foo:', 'blob:http:', 'javascript:', ''];
const slashes = ['//', '/', '', '\\\\', '///', '/\\'];
const userinfo = ['', 'u@', 'u:p@', '@', ':@', '127.0.0.1@', 'a@b@', '%40@', 'localhost:3000@'];
const hosts = ['127.0.0.1', '127.1', '0x7f.1', '0177.0.0.01', 'localhost', 'LocalHost', '%6c%6fcalhost', 'loc%61lhost',
  '[::1]', '[::ffff:127.0.0.1]', '[1:2::3:4]', '[::]', '127.0.0.1.', 'localhost.', '127.0.0.1.evil.com', 'evil.localhost',
  'xlocalhost', 'ß.de', 'faß.de', 'Ａ.com', '①.com', 'a..b', '.a', 'a.', '-a.b', 'a-.b', 'ab--c', 'é.com', 'καλά.gr',
  'münchen.de', 'example.com', 'EXAMPLE.COM', 'a%2eb', 'a%2Fb', '%zz', 'a b', 'a^b', 'a|b', '', '0', '0x', '08', '1.08',
  '255.255.255.255', '256.0.0.1', 'a\u00adb', 'a\u200bb', '\u2028'];
const ports = ['', ':', ':0', ':80', ':443', ':3000', ':65535', ':65536', ':08', ':3000x', ':-1', '::', ':1:2'];
const tails = ['', '/', '/a/../b', '/./a', '/%2e%2e/x', '?q=1', '#f', '\\x', '/a b', '?a b', '#a b', '/ä', '?ä', '#ä',
  '/..', '/a/./../', '/%41', '?\'"', '#`', '/{}', '/^'];

const inputs = new Set(hostile);
for (let i = 0; i < 30000; ++i)
  inputs.add(pick(schemes) + pick(slashes) + pick(userinfo) + pick(hosts) + pick(ports) + pick(tails));
const fragments = ['http', ':', '/', '//', '\\', '@', '.', '..', '%2e', '%', '%4', '%41', '[', ']', '::', '1', '127', '0x',
  '?', '#', ' ', '\t', '\n', 'a', 'ß', '。', 'xn--', '-', 'localhost', '3000', 'é', '\u0000', '\u007f', '\ufffd', '＠'];
for (let i = 0; i < 20000; ++i) {
  let s = random() < 0.7 ? 'http://' : '';
  const n = 1 + Math.floor(random() * 8);
  for (let k = 0; k < n; ++k) s += pick(fragments);
  inputs.add(s);
}
const urlInputs = [...inputs];
const bases = [null, 'http://127.0.0.1:3000/a/b?c#d', 'file:///C:/x/y', 'sc://h/p'];

function ask(questions) {
  const run = spawnSync(oracle, [], { input: questions.map((q) => JSON.stringify(q)).join('\n') + '\n', maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`oracle failed: ${run.stderr}`);
  return run.stdout.toString().trim().split('\n').map((l) => JSON.parse(l));
}

function reference(input, base) {
  try {
    const u = base === null ? new RefURL(input) : new RefURL(input, base);
    return { ok: true, href: u.href, origin: u.origin };
  } catch { return { ok: false }; }
}

// Differences that are known and explained, each with its reason.
function knownDifference(input, ours, ref) {
  if (ours.ok && !ref.ok && /xn--/i.test(ours.hostname) && /^[\x00-\x7f]*$/.test(ours.hostname))
    return 'whatwg-url 16 predates the URL Standard passing all-ASCII hosts with bad A-labels through';
  if (!ours.ok && ref.ok && /disallowed character/.test(ours.error))
    return 'libidn2 applies IDNA2008 DISALLOWED where UTS #46 is looser';
  return null;
}

let failures = 0, passed = 0;
const known = new Map();
const questions = [];
for (const base of bases)
  for (const input of urlInputs) questions.push({ kind: 'url', input, base });
const answers = ask(questions);
questions.forEach((q, i) => {
  const ours = answers[i], ref = reference(q.input, q.base);
  const same = ours.ok === ref.ok && (!ours.ok || (ours.href === ref.href && ours.origin === ref.origin));
  if (same) { ++passed; return; }
  const why = knownDifference(q.input, ours, ref);
  if (why) { known.set(why, (known.get(why) || 0) + 1); return; }
  if (++failures <= 40)
    console.log(`URL ${JSON.stringify(q.input)} base ${JSON.stringify(q.base)}: ours ${JSON.stringify(ours.ok ? ours.href : ours.error)}, whatwg-url ${JSON.stringify(ref.ok ? ref.href : 'failure')}`);
});
const ourUrl = new Map();
questions.forEach((q, i) => { if (q.base === null) ourUrl.set(q.input, answers[i].ok); });
console.log(`URL parser: ${passed} agree, ${failures} differ, ${[...known.values()].reduce((a, b) => a + b, 0)} known differences`);

// Patterns: the two shop patterns on every input, then generated patterns.
const patternFragments = ['http', 'https', 'http{s}?', '*', ':proto', '://', '*.', ':sub.', '{:sub.}?', 'example.com',
  '127.0.0.1', 'localhost', ':*', ':3000', ':(\\d+)', ':port(80|443)', '/', '/:id', '/*', '/(\\d+)', '{/}?', '/foo/:bar?',
  '/:a+', '/:a*', '?q=:v', '#:h', '\\:', '(.*)', '{abc}', '{a:b}?', '[::1]', '@', ':user@', '.', '%41', 'ß'];
const patterns = ['http://127.0.0.1:*', 'http://localhost:*'];
for (let i = 0; i < 1500; ++i) {
  let s = '';
  const n = 1 + Math.floor(random() * 6);
  for (let k = 0; k < n; ++k) s += pick(patternFragments);
  patterns.push(s);
}
const patternInputs = urlInputs.filter(() => random() < 0.03).concat(hostile);
const shopInputs = urlInputs.concat(hostile);
const pq = patterns.map((p, i) => ({ kind: 'pattern', pattern: p, inputs: i < 2 ? shopInputs : patternInputs }));
const pa = ask(pq);

// urlpattern-polyfill 10.1.0 canonicalises the components of a parsed input
// URL once more: a pathname beginning with "//" loses its meaning, and the
// host of a non-special URL is treated as a domain (lower-cased, IDNA). The
// standard matches the components as the URL parser gave them.
function polyfillRecanonicalises(input) {
  let u;
  try { u = new RefURL(input); } catch { return false; }
  if (u.pathname.startsWith('//')) return true;
  const special = ['http:', 'https:', 'ws:', 'wss:', 'ftp:', 'file:'].includes(u.protocol);
  const h = u.hostname;
  return !special && (h !== h.toLowerCase() || /[%\u0080-\uffff]/.test(h));
}
let pPassed = 0, pFailed = 0;
const pKnown = new Map();
const knownPattern = (why) => pKnown.set(why, (pKnown.get(why) || 0) + 1);
const components = ['protocol', 'username', 'password', 'hostname', 'port', 'pathname', 'search', 'hash'];
pq.forEach((q, i) => {
  const ours = pa[i];
  let ref, refError = '';
  try { ref = new URLPattern(q.pattern); } catch (e) { ref = null; refError = e.message; }
  if (!ours.ok || !ref) {
    if (!ours.ok && !ref) { ++pPassed; return; }
    if (!ours.ok && /disallowed character/.test(ours.error)) { knownPattern('libidn2 applies IDNA2008 DISALLOWED'); return; }
    // The polyfill turns a protocol part that no scheme can hold into a
    // pattern; the standard's canonicalisation parses it as a scheme and fails.
    if (!ours.ok && ref && /invalid protocol/.test(ours.error)) { knownPattern('polyfill accepts a protocol that is no scheme'); return; }
    // The host parser percent-decodes a hostname ("%41" is "a"); the
    // polyfill refuses any '%' in one.
    if (ours.ok && /invalid hostname pattern '[^']*%/.test(refError)) { knownPattern('polyfill refuses percent-encoded hostnames'); return; }
    // The port state stops at the first non-digit ("80 " is "80" in the
    // web-platform-tests data); the polyfill refuses the rest.
    if (ours.ok && /invalid port pattern '[0-9]+[^0-9']/.test(refError)) { knownPattern('polyfill refuses text after the port digits'); return; }
    if (++pFailed <= 40) console.log(`pattern ${JSON.stringify(q.pattern)}: ours ${ours.ok ? 'compiles' : ours.error}, polyfill ${ref ? 'compiles' : 'throws'}`);
    return;
  }
  for (const c of components) {
    if (ours[c] !== ref[c]) {
      if (++pFailed <= 40) console.log(`pattern ${JSON.stringify(q.pattern)}: ${c} ours ${JSON.stringify(ours[c])}, polyfill ${JSON.stringify(ref[c])}`);
      return;
    }
  }
  q.inputs.forEach((input, k) => {
    let expected;
    try { expected = ref.test(input); } catch { expected = false; }
    // Where the URL parsers themselves disagree the URL comparison above
    // has already reported it.
    const refUrl = reference(input, null), node = (() => { try { return new globalThis.URL(input).href; } catch { return null; } })();
    if ((refUrl.ok ? refUrl.href : null) !== node) return;
    if (expected === ours.tests[k]) { ++pPassed; return; }
    if (polyfillRecanonicalises(input)) { knownPattern('polyfill canonicalises parsed input components again'); return; }
    // A URL only the newer standard accepts (see the URL comparison).
    if (ourUrl.get(input) && !refUrl.ok) { knownPattern('input URL only the newer URL Standard accepts'); return; }
    if (++pFailed <= 40) console.log(`pattern ${JSON.stringify(q.pattern)} on ${JSON.stringify(input)}: ours ${ours.tests[k]}, polyfill ${expected}`);
  });
});
console.log(`URL patterns: ${pPassed} agree, ${pFailed} differ, ${[...pKnown.values()].reduce((a, b) => a + b, 0)} known differences`);
for (const [why, n] of pKnown) console.log(`known: ${n} x ${why}`);
for (const [why, n] of known) console.log(`known: ${n} x ${why}`);
process.exit(failures + pFailed > 0 ? 1 : 0);
