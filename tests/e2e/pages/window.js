// Calls every answered command of the window and webview plugins and
// reports the answers; the driver checks them against what X11 says.
const WINDOW_QUERIES = [
  'get_all_windows', 'scale_factor', 'inner_position', 'outer_position', 'inner_size', 'outer_size',
  'is_fullscreen', 'is_minimized', 'is_maximized', 'is_focused', 'is_decorated', 'is_resizable',
  'is_maximizable', 'is_minimizable', 'is_closable', 'is_visible', 'is_enabled', 'is_always_on_top',
  'title', 'theme', 'current_monitor', 'primary_monitor', 'available_monitors', 'cursor_position',
];

const win = (name, args) => call('plugin:window|' + name, args);
const view = (name, args) => call('plugin:webview|' + name, args);

async function queries(args) {
  const out = {};
  for (const name of WINDOW_QUERIES) out[name] = await win(name, args);
  return out;
}

// The arguments that every command must refuse, each with its case name.
async function wrongArguments() {
  const out = {};
  const labels = { number: 5, boolean: true, object: {}, array: ['main'] };
  for (const [kind, label] of Object.entries(labels)) {
    out['window label ' + kind] = await win('inner_size', { label });
    out['webview label ' + kind] = await view('webview_size', { label });
  }
  out['unknown window'] = await win('outer_position', { label: 'nope' });
  out['unknown window, toggle'] = await win('internal_toggle_maximize', { label: 'nope' });
  out['unknown webview'] = await view('webview_position', { label: 'nope' });
  out['a label with a blank is another label'] = await win('title', { label: 'main ' });
  out['point without x'] = await win('monitor_from_point', { y: 1 });
  out['point without y'] = await win('monitor_from_point', { x: 1 });
  out['point x text'] = await win('monitor_from_point', { x: '1', y: 1 });
  out['point y null'] = await win('monitor_from_point', { x: 1, y: null });
  out['point without arguments'] = await win('monitor_from_point', undefined);
  out['bytes for a label'] = await outcome(window.__SHELL__.core.invoke('plugin:window|title', new Uint8Array([1, 2])));
  out['close answer without id'] = await call('plugin:__shell_close__|answer', { goOn: true });
  out['close answer never asked'] = await call('plugin:__shell_close__|answer', { requestId: '1', goOn: true });
  return out;
}

async function waitFor(name, want) {
  for (let i = 0; i < 200; i++) {
    const got = await win(name, {});
    if (got.ok === want) return got;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return await win(name, {});
}

(async () => {
  // The driver has put the pointer where it wants it.
  await fetch('/proceed/window-go');
  const r = { shellAtStart };
  r.queries = await queries({});
  r.byLabel = await queries({ label: 'main' });
  r.nullLabel = await win('inner_size', { label: null });
  r.pointOnFirst = await win('monitor_from_point', { x: 10.5, y: 10 });
  r.pointOff = await win('monitor_from_point', { x: -100000, y: -100000 });
  r.webviews = await view('get_all_webviews', {});
  r.webviewPosition = await view('webview_position', {});
  r.webviewSize = await view('webview_size', { label: 'main' });
  r.notFound = {
    activity_name: await win('activity_name', {}),
    scene_identifier: await win('scene_identifier', {}),
    internal_toggle_devtools: await view('internal_toggle_devtools', {}),
  };
  r.wrong = await wrongArguments();
  r.alive = await win('title', {});
  r.url = location.href;
  await report('window', r);

  // Maximising is the window manager's work: without one the call is
  // answered and nothing happens.
  const wm = await Promise.race([fetch('/proceed/wm').then(() => true), fetch('/proceed/no-wm').then(() => false)]);
  if (!wm) {
    await report('maximized', { toggled: await win('internal_toggle_maximize', {}), alive: await win('title', {}) });
    return;
  }
  const before = JSON.stringify(await win('inner_size', {}));
  const toggled = await win('internal_toggle_maximize', {});
  const maximized = await waitFor('is_maximized', true);
  // The new size comes with its own configure event, after the state.
  let size = await win('inner_size', {});
  for (let i = 0; i < 200 && JSON.stringify(size) === before; i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    size = await win('inner_size', {});
  }
  await report('maximized', { toggled, maximized, size });

  await fetch('/proceed/restore');
  await win('internal_toggle_maximize', {});
  await report('restored', { maximized: await waitFor('is_maximized', false) });
})();
