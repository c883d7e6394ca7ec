#pragma once

// The relay between the page's global scripting object and the native
// bridge. It runs in a script world of its own, in the top frame only: page
// scripts cannot see it or the message handler it posts to, and the origin
// it reports is the engine's own serialisation of the document's origin,
// which no page script can change.
//
// Calls arrive as a "__shell_call__" event on the document whose detail is
// one string: "ID\nKEY\nKIND\nLENGTH\n" followed by the command name (LENGTH
// UTF-16 units) and the body. Must match framework/client/shell.js.

namespace orv::host::linux_gtk {

inline constexpr const char* BRIDGE_WORLD = "orvinel-bridge";
inline constexpr const char* BRIDGE_HANDLER = "shellBridge";

inline constexpr const char* BRIDGE_RELAY_SCRIPT = R"JS((function () {
  'use strict';
  // The bridge extension's function when the web process has it (bodies
  // cross as one memory file), else the script message handler.
  const native = typeof shellNativeCall === 'function' ? shellNativeCall : null;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const handler = window.webkit.messageHandlers.shellBridge;
  const post = handler.postMessage.bind(handler);
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const answer = (id, ok, text) =>
    dispatch.call(doc, new Custom('__shell_answer__', { detail: id + '\n' + (ok ? '1' : '0') + text }));
  doc.addEventListener('__shell_call__', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const fields = [];
    let at = 0;
    for (let i = 0; i < 4; i++) {
      const end = detail.indexOf('\n', at);
      if (end < 0) return;
      fields.push(detail.slice(at, end));
      at = end + 1;
    }
    const [id, key, kind, lengthText] = fields;
    const length = Number(lengthText);
    if (!/^[0-9]+$/.test(id) || !Number.isSafeInteger(length) || at + length > detail.length) return;
    const command = detail.slice(at, at + length);
    const body = detail.slice(at + length);
    if (native) {
      native(key, String(window.origin), command, kind, encoder.encode(body),
        (ok, bytes) => answer(id, ok, decoder.decode(bytes)));
      return;
    }
    post([key, String(window.origin), command, kind, body]).then((reply) => {
      if (typeof reply === 'string') answer(id, true, reply);
      else if (Array.isArray(reply) && typeof reply[0] === 'string') answer(id, false, reply[0]);
    }, () => { /* a dropped call gets no answer */ });
  }, true);
})();
)JS";

} // namespace orv::host::linux_gtk
