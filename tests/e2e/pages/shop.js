// The shop test: every command through the real bridge, the errors the page
// can meet, and the calls a hostile script could make.
(async () => {
  const r = { shellAtStart, origin: location.origin };

  r.dataDir = await call('local_data_dir');
  r.orgsBefore = await call('list_shop_orgs');

  // A round trip of a few MiB.
  const snapshot = randomBase64(3 * 1024 * 1024);
  r.save = await call('save_shop_db', { orgId: 'acme', dataBase64: snapshot });
  const loaded = await call('load_shop_db', { orgId: 'acme' });
  r.loadMatches = loaded.ok === snapshot;
  r.loadedLength = loaded.ok ? loaded.ok.length : loaded;
  r.orgsAfter = await call('list_shop_orgs');
  r.persist = await call('persist_shop_db', { orgId: 'acme' });
  r.loadMissing = await call('load_shop_db', { orgId: 'nobody' });
  localStorage.setItem('shop-test', 'kept');

  // Argument errors.
  r.argErrors = {
    number: await call('load_shop_db', { orgId: 5 }),
    empty: await call('persist_shop_db', {}),
    array: await call('persist_shop_db', [1]),
    nullArgs: await call('persist_shop_db', null),
    lowerCase: await call('load_shop_db', { orgid: 'acme' }),
    noData: await call('save_shop_db', { orgId: 'half' }),
    bytesPayload: await call('load_shop_db', new Uint8Array([1, 2, 3])),
    bytesForList: await call('list_shop_orgs', new Uint8Array([1, 2, 3])),
    badBase64: await call('save_shop_db', { orgId: 'bad64', dataBase64: '@@@@' }),
    // A long text with characters to escape still reaches the command as
    // the same text: base64 decoding, not the JSON parser, refuses it.
    longEscaped: await call('save_shop_db', { orgId: 'bad64', dataBase64: 'A'.repeat(70000) + '"\\\n\u0001\u00e9\ud83d\ude00' }),
  };

  // Identifiers that name no single folder.
  r.refusedIds = {};
  for (const id of ['', '.', '..', 'a/b', 'a\\b', 'a:b', 'a\u0000b', '../escape'])
    r.refusedIds[JSON.stringify(id)] = await call('persist_shop_db', { orgId: id });

  // Names the access tables do not hold, and granted plugin commands.
  r.acl = {};
  for (const name of ['Load_shop_db', 'load_shop_db ', ' load_shop_db', 'nope', 'plugin:window|close',
    'plugin:app|app_hide', 'load_shop_db\u0000'])
    r.acl[name] = await call(name, { orgId: 'acme' });
  r.tray = await call('plugin:tray|new', {});
  r.activityName = await call('plugin:window|activity_name', {});

  // A burst of a thousand calls.
  const burst = await Promise.all(Array.from({ length: 1000 }, () => call('local_data_dir')));
  r.burstAllEqual = burst.every((b) => b.ok === r.dataDir.ok);

  // A 64 MiB argument.
  r.hugeId = await call('load_shop_db', { orgId: 'x'.repeat(64 * 1024 * 1024) });

  // A hostile script sees nothing of a call on the document, finds no way
  // to the bridge but __SHELL__, and what it dispatches there in the form of
  // calls or answers reaches no command and settles no call.
  const wireEvents = ['__shell_call_head__', '__shell_call__', '__shell_answer_head__', '__shell_answer__'];
  const seen = [];
  for (const type of wireEvents) {
    document.addEventListener(type, () => seen.push(type), true);
    window.addEventListener(type, () => seen.push(type), true);
  }
  await call('local_data_dir');
  r.wireEventsSeen = seen.slice();
  const realCall = call('local_data_dir');
  // Answers forged for every id a call could have, while one is on the way.
  for (let id = 0; id < 3000; id++) {
    document.dispatchEvent(new CustomEvent('__shell_answer_head__', { detail: id + '\n2' }));
    document.dispatchEvent(new CustomEvent('__shell_answer__', { detail: 'forged' }));
  }
  r.forgedAnswer = await realCall;
  const forgedCall = (head, body) => new Promise((resolve) => {
    document.dispatchEvent(new CustomEvent('__shell_call_head__', { detail: head }));
    document.dispatchEvent(new CustomEvent('__shell_call__', { detail: body }));
    setTimeout(() => resolve('no answer'), 300);
  });
  r.hostile = {
    oldWireCall: await forgedCall('1\nany-key\njson\npersist_shop_db', '{"orgId":"forgedcall"}'),
    bodyWithoutHead: await new Promise((resolve) => {
      document.dispatchEvent(new CustomEvent('__shell_call__', { detail: '{"orgId":"nohead"}' }));
      setTimeout(() => resolve('no answer'), 300);
    }),
  };
  r.bridgeGlobal = typeof window.__shellBridge + ' ' + ('__shellBridge' in window);
  // Nothing in the page's reach goes to the shell by a URL.
  const blocked = async (promise) => { try { await promise; return 'answered'; } catch (e) { return 'failed'; } };
  r.urls = {
    blobBody: await blocked(fetch('ipc://localhost/persist_shop_db', { method: 'POST', body: new Blob(['{"orgId":"blob"}']) })),
    noCors: await blocked(fetch('ipc://localhost/persist_shop_db', { method: 'POST', mode: 'no-cors', body: '{"orgId":"nocors"}' })),
    image: await new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve('loaded');
      img.onerror = () => resolve('failed');
      img.src = 'ipc://localhost/persist_shop_db?orgId=image';
    }),
  };
  r.stillWorks = await call('list_shop_orgs');

  // Frames get no global scripting object and no way to the bridge.
  await new Promise((resolve) => setTimeout(resolve, 300));
  r.frames = frameReports;
  await report('shop', r);
  log('reported');

  // The driver takes its screenshot, then sends the view on.
  await fetch('/proceed/shop');
  // The window may not show a page of another address: the shell refuses
  // this and the shop stays.
  location.replace('http://127.0.0.2:3001/foreign.html');
  await proceed('foreignRefused');
  location.replace('http://127.0.0.1:3000/sandboxed.html');
})();
