// Pushes from native code to this document's callbacks, and what happens to
// a push meant for a document that has gone (the page reloads itself once).
const core = window.__SHELL__.core;
// Pushes reach the page in the order native code sent them. Waits until a
// push sent after everything before it has arrived, so anything that was
// going to arrive has; gives up after a minute on a machine that is stuck.
async function settle() {
  let arrived = false;
  const marker = core.transformCallback(() => { arrived = true; }, true);
  await call('test_push', { callback: marker, count: 1, size: 0 });
  for (let waited = 0; !arrived && waited < 60000; waited += 10)
    await new Promise((resolve) => setTimeout(resolve, 10));
}

async function firstDocument() {
  const r = {};
  const seen = [];
  const many = core.transformCallback((value) => seen.push(value.n));
  r.document = await call('test_push', { callback: many, count: 500, size: 8 });
  await settle();
  r.inOrder = seen.length === 500 && seen.every((n, i) => n === i);
  r.seenCount = seen.length;

  const large = [];
  const big = core.transformCallback((value) => large.push(value.text.length));
  await call('test_push', { callback: big, count: 2, size: 16 * 1024 * 1024 });
  await settle();
  r.large = large;

  let onceCount = 0;
  const once = core.transformCallback(() => { onceCount++; }, true);
  await call('test_push', { callback: once, count: 3, size: 1 });
  await settle();
  r.onceCount = onceCount;

  let goneCount = 0;
  const removed = core.transformCallback(() => { goneCount++; });
  core.unregisterCallback(removed);
  await call('test_push', { callback: removed, count: 3, size: 1 });
  await settle();
  r.unregisteredCount = goneCount;

  r.notAFunction = (() => { try { core.transformCallback(5); return 'taken'; } catch (e) { return 'refused'; } })();

  // Kept by native code; the next document registers the same number.
  r.kept = await call('test_push_later', { callback: 1 });
  sessionStorage.setItem('push-first', JSON.stringify(r));
  location.reload();
}

async function secondDocument() {
  const r = JSON.parse(sessionStorage.getItem('push-first'));
  const late = [];
  const first = core.transformCallback((value) => late.push(value));
  r.secondFirstCallback = first;
  await call('test_push_kept', {});
  await settle();
  r.latePushes = late;
  r.secondDocument = await call('test_push', { callback: 999, count: 0, size: 0 });
  r.gone = await call('test_documents_gone', {});
  await report('push', r);
}

if (sessionStorage.getItem('push-first')) secondDocument(); else firstDocument();
