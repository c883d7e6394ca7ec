// Builds a window menu and popup menus, then lets the test click and type
// at them step by step (each step waits for the test's /proceed/NAME).
const shell = window.__SHELL__;
const got = [];
const keys = [];
window.addEventListener('keydown', (event) => keys.push(event.key), true);

// A channel that records the ids it receives.
function channel() {
  if (!shell.core.transformCallback) return 0;
  return shell.core.transformCallback((message) => {
    got.push(message && message.message !== undefined ? message.message : message);
  });
}

async function webviewPosition() {
  return call('plugin:webview|webview_position', {});
}

async function waitFor(condition, timeout = 20000) {
  const start = Date.now();
  while (!condition()) {
    if (Date.now() - start > timeout) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return true;
}

function proceed(name) {
  return fetch('/proceed/' + name);
}

async function state(wrapRid, handler, count) {
  if (handler) await waitFor(() => got.length >= count, 10000);
  return { got: got.slice(), keys: keys.slice(), wrap: await call('plugin:menu|is_checked', { rid: wrapRid, kind: 'Check' }) };
}

async function run() {
  const red = [];
  for (let i = 0; i < 16 * 16; i++) red.push(220, 30, 30, 255);
  const image = await call('plugin:image|new', { rgba: red, width: 16, height: 16 });
  const handler = channel();
  const menu = await call('plugin:menu|new', {
    kind: 'Menu',
    handler,
    options: {
      items: [
        { id: 'go', text: 'Go', handler },
        { id: 'file', text: 'File', items: [
          { id: 'save', text: 'Save', accelerator: 'CmdOrCtrl+Shift+S', handler },
          { item: 'Separator' },
          { id: 'print', text: 'Print', icon: image.ok, handler },
        ] },
      ],
    },
  });
  const wrap = await call('plugin:menu|new', { kind: 'Check', options: { id: 'wrap', text: 'Wrap' }, handler });
  const pick = await call('plugin:menu|new', { kind: 'MenuItem', options: { id: 'pick', text: 'Pick' }, handler });
  const first = await call('plugin:menu|new', { kind: 'Menu', options: { items: [[wrap.ok[0], 'Check']] } });
  const second = await call('plugin:menu|new', { kind: 'Menu', options: { items: [[pick.ok[0], 'MenuItem']] } });
  const bar = menu.ok[0];
  const wrapRid = wrap.ok[0];

  const before = { inner: window.innerHeight, position: await webviewPosition() };
  const previous = await call('plugin:menu|set_as_window_menu', { rid: bar });
  await waitFor(() => window.innerHeight !== before.inner);
  const after = { inner: window.innerHeight, position: await webviewPosition() };
  const again = await call('plugin:menu|set_as_window_menu', { rid: bar });
  const nsapp = await call('plugin:menu|set_as_help_menu_for_nsapp', { rid: bar });
  const wrongKind = await call('plugin:menu|set_text', { rid: wrapRid, kind: 'Icon', text: 'x' });
  const badAccelerator = await call('plugin:menu|new', { kind: 'MenuItem', options: { accelerator: 'Ctrl+Nope' } });
  await report('built', { image, menu, wrap, first, second, before, after, previous, again, nsapp, wrongKind, badAccelerator, handler });

  await proceed('report1');
  await report('r1', await state(wrapRid, handler, 2));
  await proceed('popup1');
  await report('popup1', await call('plugin:menu|popup', { rid: first.ok[0], kind: 'Menu', at: { x: 100, y: 100 } }));
  await proceed('report2');
  await report('r2', await state(wrapRid, handler, 3));
  await proceed('popup2');
  await report('popup2', await call('plugin:menu|popup', { rid: second.ok[0], kind: 'Menu' }));
  await proceed('report3');
  await report('r3', await state(wrapRid, handler, 4));

  await proceed('change');
  const removed = await call('plugin:menu|remove_at', { rid: bar, kind: 'Menu', position: 0 });
  const items = await call('plugin:menu|items', { rid: bar, kind: 'Menu' });
  const renamed = await call('plugin:menu|set_text', { rid: items.ok[0][0], kind: 'Submenu', text: 'Archive' });
  await report('changed', { removed, items, renamed });

  await proceed('close');
  const closed = await call('plugin:resources|close', { rid: bar });
  await waitFor(() => window.innerHeight === before.inner);
  await report('closed', { closed, inner: window.innerHeight, position: await webviewPosition() });
}

run().catch((error) => report('built', { failed: String(error) }));
