// The event, path, app and resources plugins through the bridge and through
// the client's wrappers. The first document reports "plugins", then reloads
// once; the second reports "plugins-reloaded".
const S = window.__SHELL__;
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until `heard` holds `count` events, without a fixed sleep deciding.
async function until(condition) {
  for (let i = 0; i < 600 && !condition(); i++) await wait(50);
  return condition();
}

async function firstDocument() {
  const r = {};
  const D = S.BaseDirectory;

  // Every answered command with valid arguments, raw and through the wrappers.
  r.app = {
    version: await call('plugin:app|version', {}), name: await call('plugin:app|name', {}),
    identifier: await call('plugin:app|identifier', {}), toolkit: await call('plugin:app|toolkit_version', {}),
    bundle: await call('plugin:app|bundle_type', {}), multiple: await call('plugin:app|supports_multiple_windows', {}),
  };
  r.appClient = {
    version: await outcome(S.app.getVersion()), name: await outcome(S.app.getName()),
    identifier: await outcome(S.app.getIdentifier()), toolkit: await outcome(S.app.getToolkitVersion()),
    bundle: await outcome(S.app.getBundleType()), multiple: await outcome(S.app.supportsMultipleWindows()),
  };
  r.dirs = {};
  for (const name of Object.keys(D)) r.dirs[name] = await call('plugin:path|resolve_directory', { directory: D[name] });
  r.dirClient = {
    appData: await outcome(S.path.appDataDir()), home: await outcome(S.path.homeDir()),
    appLog: await outcome(S.path.appLogDir()), runtime: await outcome(S.path.runtimeDir()),
    joined: await outcome(S.path.resolveDirectory(D.AppData, 'a/b.txt')),
  };
  r.pathText = {
    resolve: await outcome(S.path.resolve('/x', 'y/../z', '.')), relative: await outcome(S.path.resolve('q')),
    normalize: await outcome(S.path.normalize('/a//b/./c/../d/')), join: await outcome(S.path.join('a', '', '/b', '../c')),
    dirname: await outcome(S.path.dirname('/a/b/c.txt')), extname: await outcome(S.path.extname('x.tar.gz')),
    basename: await outcome(S.path.basename('/a/b.txt', '.txt')), basenamePlain: await outcome(S.path.basename('/a/b.txt')),
    absolute: await outcome(S.path.isAbsolute('/a')), relativeIs: await outcome(S.path.isAbsolute('a')),
    dirnameRoot: await outcome(S.path.dirname('/')), extnameNone: await outcome(S.path.extname('/a/.bashrc')),
    relativeOnly: await call('plugin:path|resolve_directory', { directory: D.Home, path: '/etc' }),
  };
  r.resources = await call('plugin:resources|close', { rid: 987654 });

  // Wrong arguments: each wrong type and a missing key.
  const wrong = [
    ['plugin:path|resolve_directory', {}], ['plugin:path|resolve_directory', { directory: 'x' }],
    ['plugin:path|resolve_directory', { directory: 0 }], ['plugin:path|resolve_directory', { directory: 24 }],
    ['plugin:path|resolve_directory', { directory: 1.5 }], ['plugin:path|resolve_directory', { directory: 14, path: 3 }],
    ['plugin:path|resolve', {}], ['plugin:path|resolve', { paths: 'a' }], ['plugin:path|resolve', { paths: [1] }],
    ['plugin:path|join', { paths: null }], ['plugin:path|normalize', {}], ['plugin:path|normalize', { path: 5 }],
    ['plugin:path|dirname', { path: [] }], ['plugin:path|extname', {}], ['plugin:path|basename', { path: 'a', ext: 1 }],
    ['plugin:path|basename', {}], ['plugin:path|is_absolute', { path: {} }],
    ['plugin:resources|close', {}], ['plugin:resources|close', { rid: 'one' }], ['plugin:resources|close', { rid: -1 }],
    ['plugin:event|listen', { target: { kind: 'Any' }, handler: 1 }],
    ['plugin:event|listen', { event: 'e', target: { kind: 'Any' } }],
    ['plugin:event|listen', { event: 'e', target: { kind: 'Nowhere' }, handler: 1 }],
    ['plugin:event|listen', { event: 'e', target: { kind: 'Window' }, handler: 1 }],
    ['plugin:event|listen', { event: 'e', target: { kind: 'Any' }, handler: 'h' }],
    ['plugin:event|listen', { event: 7, target: { kind: 'Any' }, handler: 1 }],
    ['plugin:event|unlisten', { event: 'e' }], ['plugin:event|unlisten', { event: 'e', eventId: 'x' }],
    ['plugin:event|unlisten', { event: 'e', eventId: 424242 }],
    ['plugin:event|emit', {}], ['plugin:event|emit', { event: 3 }],
    ['plugin:event|emit_to', { event: 'e' }], ['plugin:event|emit_to', { target: 'main', event: 'e' }],
  ];
  r.wrong = [];
  for (const [cmd, args] of wrong) r.wrong.push({ cmd, args, answer: await call(cmd, args) });
  r.badNames = [];
  for (const name of ['', 'a b', 'a.b', 'ä', 'a*', 'x\n']) {
    r.badNames.push({ name, emit: await call('plugin:event|emit', { event: name }),
      listen: await outcome(S.event.listen(name, () => {})) });
  }

  // Emit reaches a listener on the same page; emitTo by target; unlisten.
  const heard = [];
  const record = (tag) => (e) => heard.push({ tag, event: e.event, id: e.id, payload: e.payload });
  const stops = {
    any: await S.event.listen('t/ping', record('any')),
    window: await S.event.listen('t/ping', record('window'), { target: { kind: 'Window', label: 'main' } }),
    webview: await S.event.listen('t/ping', record('webview'), { target: { kind: 'Webview', label: 'main' } }),
    app: await S.event.listen('t/ping', record('app'), { target: { kind: 'App' } }),
    other: await S.event.listen('t/ping', record('other'), { target: { kind: 'Window', label: 'other' } }),
  };
  let onceCount = 0;
  await S.event.once('t/once', () => { onceCount++; });
  r.emit = await outcome(S.event.emit('t/ping', { n: 1 }));
  await until(() => heard.length >= 5);
  r.emitHeard = heard.splice(0).map((h) => h.tag).sort();
  r.emitShape = null;
  const sample = [];
  const stopSample = await S.event.listen('t:shape_1', (e) => sample.push(e));
  await S.event.emit('t:shape_1', [1, 'two']);
  await until(() => sample.length >= 1);
  r.emitShape = sample[0];
  r.emitShapeKeys = sample[0] ? Object.keys(sample[0]).sort() : null;
  await stopSample();
  // Pushes arrive in order: once the fence is heard, so is all sent before it.
  let fences = 0;
  await S.event.listen('t/fence', () => { fences++; });
  const fence = async () => {
    const seen = fences;
    await S.event.emit('t/fence', null);
    return until(() => fences > seen);
  };
  r.emitTo = {};
  for (const [name, target] of [['main', 'main'], ['window', { kind: 'Window', label: 'main' }],
    ['webview', { kind: 'Webview', label: 'main' }], ['app', { kind: 'App' }], ['other', { kind: 'AnyLabel', label: 'other' }]]) {
    const answer = await outcome(S.event.emitTo(target, 't/ping', name));
    await fence();
    r.emitTo[name] = { answer, tags: heard.splice(0).map((h) => h.tag).sort() };
  }
  await S.event.emit('t/once', 1);
  await S.event.emit('t/once', 2);
  const stopped = await outcome(stops.any());
  await S.event.emit('t/once', 3);
  await S.event.emit('t/ping', 'after');
  await fence();
  r.unlisten = { answer: stopped, tags: heard.splice(0).map((h) => h.tag).sort(), again: await outcome(stops.any()) };
  r.onceCount = onceCount;

  // 16 MiB of payload comes back whole.
  const big = 'x'.repeat(16 * 1024 * 1024);
  let bigHeard = null;
  await S.event.listen('t/big', (e) => { bigHeard = e.payload; });
  r.bigEmit = await outcome(S.event.emit('t/big', big));
  await until(() => bigHeard !== null);
  r.bigLength = bigHeard === null ? null : bigHeard.length;
  r.bigWhole = bigHeard === big;

  // A listener for the reloaded document to lose.
  r.keptForReload = await call('plugin:event|listen', { event: 't/reload', target: { kind: 'Any' },
    handler: S.core.transformCallback(() => {}) });
  r.alive = await call('plugin:app|name', {});
  await report('plugins', r);
  sessionStorage.setItem('plugins-first', String(r.keptForReload.ok));
  location.reload();
}

async function secondDocument() {
  const id = Number(sessionStorage.getItem('plugins-first'));
  const r = { earlier: id };
  r.unlistenEarlier = await call('plugin:event|unlisten', { event: 't/reload', eventId: id });
  let heard = 0;
  const stop = await S.event.listen('t/reload', () => { heard++; });
  await S.event.emit('t/reload', null);
  await until(() => heard >= 1);
  r.heard = heard;
  r.unlistenOwn = await outcome(stop());
  await report('plugins-reloaded', r);
}

(sessionStorage.getItem('plugins-first') === null ? firstDocument() : secondDocument())
  .catch((error) => report('plugins-failed', { error: String(error && error.stack || error) }));
