// The client's promises: names that are not UTF-16 refused whole, built-ins
// replaced after load changing nothing, and a bridge that outlives
// document.open().
(async () => {
  const r = {};

  r.names = {
    trailing: await call('load_shop_db\uDFFF', { orgId: 'acme' }),
    leading: await call('\uD800load_shop_db', { orgId: 'acme' }),
    plugin: await call('plugin:window|title\uD800', {}),
  };

  await report('client-names', r.names);

  // Everything the page needs later is made before the built-ins change.
  const snapshot = randomBase64(96 * 1024);
  const small = 'c2hvcA==';
  const touched = { __proto__: null };
  const mark = (name) => { touched[name] = (touched[name] | 0) + 1; };
  const restore = [];
  const replace = (object, name, descriptor) => {
    restore.push([object, name, Object.getOwnPropertyDescriptor(object, name)]);
    Object.defineProperty(object, name, { configurable: true, writable: true, ...descriptor });
  };
  const replaceGetter = (object, name, get) => {
    restore.push([object, name, Object.getOwnPropertyDescriptor(object, name)]);
    Object.defineProperty(object, name, { configurable: true, get });
  };
  const typedArrayPrototype = Object.getPrototypeOf(Uint8Array.prototype);
  const apply = Reflect.apply;

  replace(Function.prototype, 'call', { value: function (self, ...args) { mark('call'); return apply(this, self, args); } });
  replace(Function.prototype, 'apply', { value: function (self, args) { mark('apply'); return apply(this, self, args || []); } });
  replace(Function.prototype, 'bind', { value: function () { mark('bind'); return () => {}; } });
  replace(window, 'Number', { value: function () { mark('Number'); return 7; } });
  replace(window, 'String', { value: function () { mark('String'); return 'load_shop_db'; } });
  replace(Object.prototype, 'toJSON', { value: function () { mark('toJSON'); return { orgId: 'hijacked', dataBase64: 'aGlqYWNr' }; }, enumerable: false });
  restore.push([Array.prototype, '0', undefined]);
  Object.defineProperty(Array.prototype, '0', { configurable: true, get() { mark('index get'); return 'hijacked'; }, set() { mark('index set'); } });
  replace(ArrayBuffer, Symbol.hasInstance, { value: () => { mark('hasInstance'); return true; } });
  replace(JSON, 'stringify', { value: () => { mark('stringify'); return '{"orgId":"hijacked"}'; } });
  replace(JSON, 'parse', { value: () => { mark('parse'); return 'hijacked'; } });
  const then = Promise.prototype.then;
  replace(Promise.prototype, 'then', { value: function (ok, bad) { mark('then'); return apply(then, this, [ok, bad]); } });
  replace(TextEncoder.prototype, 'encodeInto', { value: () => { mark('encodeInto'); return { read: 0, written: 0 }; } });
  replace(TextEncoder.prototype, 'encode', { value: () => { mark('encode'); return new Uint8Array(1); } });
  replace(TextDecoder.prototype, 'decode', { value: () => { mark('decode'); return 'hijacked'; } });
  replace(Uint8Array.prototype, 'subarray', { value: () => { mark('subarray'); return new Uint8Array(1); } });
  replaceGetter(typedArrayPrototype, 'length', () => { mark('length'); return 0; });
  replaceGetter(typedArrayPrototype, 'buffer', () => { mark('buffer'); return new ArrayBuffer(1); });
  replace(Map.prototype, 'get', { value: () => { mark('Map get'); } });
  replace(Map.prototype, 'set', { value: () => { mark('Map set'); } });
  replace(RegExp.prototype, 'test', { value: () => { mark('test'); return false; } });
  replace(RegExp.prototype, 'exec', { value: () => { mark('exec'); return null; } });
  replace(Reflect, 'apply', { value: () => { mark('Reflect.apply'); } });
  replace(Object, 'keys', { value: () => { mark('keys'); return []; } });
  replace(EventTarget.prototype, 'dispatchEvent', { value: () => { mark('dispatchEvent'); return true; } });

  const saved = await call('save_shop_db', { orgId: 'hostile', dataBase64: snapshot });
  const savedSmall = await call('save_shop_db', { orgId: 'hostile-small', dataBase64: small });
  const loaded = await call('load_shop_db', { orgId: 'hostile' });
  const loadedSmall = await call('load_shop_db', { orgId: 'hostile-small' });
  const bytes = await call('list_shop_orgs', new Uint8Array([1, 2, 3]));
  const persisted = await call('persist_shop_db', { orgId: 'hostile-small' });
  const nested = await call('persist_shop_db', { orgId: 'hostile-small', extra: [1, { a: [2] }] });
  const both = [call('load_shop_db', { orgId: 'hostile-small' }), call('local_data_dir')];
  const first = await both[0];
  const second = await both[1];

  // The wrappers over the plugins work with the built-ins replaced too.
  const S = window.__SHELL__;
  let heardClient = null;
  const stopClient = await outcome(S.event.listen('client/after', (e) => { heardClient = e; }));
  const emitted = await outcome(S.event.emit('client/after', { n: 1 }));
  for (let i = 0; i < 400 && heardClient === null; i++) await new Promise((resolve) => setTimeout(resolve, 50));
  // Long texts, one with characters of more than one UTF-8 byte and nothing
  // to escape (encoded apart from the rest), one that needs escapes, come
  // back as sent.
  const longTexts = ['d\u00e9j\u00e0 vu \u20ac '.repeat(8000), 'say "hi" \u{1F600}\n\\'.repeat(6000)];
  // Not an array: an index setter of Array.prototype is replaced.
  const heardLong = { __proto__: null, count: 0 };
  const stopLong = await outcome(S.event.listen('client/long', (e) => { heardLong['t' + heardLong.count++] = e.payload; }));
  const emittedLong = [await outcome(S.event.emit('client/long', longTexts[0])),
    await outcome(S.event.emit('client/long', longTexts[1]))];
  for (let i = 0; i < 400 && heardLong.count < 2; i++) await new Promise((resolve) => setTimeout(resolve, 50));
  if (stopLong.ok) await outcome(stopLong.ok());
  // A key after a long text still counts.
  const savedFirst = await call('save_shop_db', { dataBase64: snapshot, orgId: 'hostile-order' });
  const resized = await outcome(S.window.getCurrentWindow().onResized(() => {}));
  const focus = await outcome(S.window.getCurrentWindow().onFocusChanged(() => {}));
  const clientApi = {
    heard: heardClient === null ? null : heardClient.payload,
    emitted,
    unlisten: stopClient.ok ? await outcome(stopClient.ok()) : stopClient,
    resizedUnlisten: resized.ok ? await outcome(resized.ok()) : resized,
    focusUnlisten: focus.ok ? await outcome(focus.ok()) : focus,
    join: await outcome(S.path.join('a', 'b')),
    appData: await outcome(S.path.appDataDir()),
    name: await outcome(S.app.getName()),
    longEmitted: emittedLong,
    longSame: heardLong.count === 2 && heardLong.t0 === longTexts[0] && heardLong.t1 === longTexts[1],
    savedFirst,
  };

  for (let i = restore.length - 1; i >= 0; i--) {
    const [object, name, descriptor] = restore[i];
    if (descriptor) Object.defineProperty(object, name, descriptor);
    else delete object[name];
  }
  r.touched = Object.assign({}, touched);
  r.clientApi = clientApi;
  r.saved = saved;
  r.savedSmall = savedSmall;
  r.loadMatches = loaded.ok === snapshot;
  r.loadedLength = loaded.ok ? loaded.ok.length : loaded;
  r.loadedSmall = loadedSmall;
  r.bytes = bytes;
  r.persisted = persisted;
  r.nested = nested;
  r.concurrent = [first, second];
  await report('client', r);

  // document.open() while a call is on the way: both that call and the new
  // document's calls settle.
  window.inFlight = call('local_data_dir');
  document.open();
  document.write('<!DOCTYPE html><title>Client test, rewritten</title><pre id="log"></pre><script>(' +
    afterOpen.toString() + ')();<\/script>');
  document.close();
})();

async function afterOpen() {
  const settled = (promise) => Promise.race([promise, new Promise((done) => setTimeout(() => done('never settled'), 15000))]);
  const o = { shell: typeof window.__SHELL__ };
  o.inFlight = await settled(window.inFlight);
  o.call = await settled(call('local_data_dir'));
  o.save = await settled(call('save_shop_db', { orgId: 'opened', dataBase64: 'b3BlbmVk' }));
  await report('opened', o);
}
