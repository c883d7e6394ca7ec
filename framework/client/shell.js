// The global scripting object of the shell, injected at document start into
// every top-level document of the window. The host replaces
// __SHELL_INVOKE_KEY__ with this run's invoke key before injecting it.
(function () {
  'use strict';
  if (window.__SHELL__) return;
  const invokeKey = '__SHELL_INVOKE_KEY__';

  async function invoke(cmd, args = {}) {
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const response = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
      method: 'POST',
      body: raw ? args : JSON.stringify(args),
      headers: {
        'Content-Type': raw ? 'application/octet-stream' : 'application/json',
        'Shell-Invoke-Key': invokeKey,
      },
    });
    const text = await response.text();
    if (response.headers.get('Shell-Answer') === 'ok') return JSON.parse(text);
    throw text;
  }

  Object.defineProperty(window, '__SHELL__', {
    value: Object.freeze({ core: Object.freeze({ invoke }) }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
