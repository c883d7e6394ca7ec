#pragma once

// The relay between the page's global scripting object and the native
// bridge. It runs in a script world of its own, in the top frame only: page
// scripts cannot see it or the message handler it posts to, and the origin
// it reports is the engine's own serialisation of the document's origin,
// which no page script can change.
//
// A call arrives as two events on the document, one right after the other:
// "__shell_call_head__" with "ID\nKEY\nKIND\n" and the command name, then
// "__shell_call__" with the body alone, so that a large body crosses without
// being joined to anything. Answers go back the same way, the head saying
// whether the text is an error, a JSON text or already the value of a JSON
// string. Must match framework/client/shell.js. The world is named after the
// bridge (HostSetup::bridge_name).

namespace orv::host::linux_gtk {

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
  // form: 0 an error text, 1 a JSON text, 2 the value of a JSON string.
  const answer = (id, form, text) => {
    dispatch.call(doc, new Custom('__shell_answer_head__', { detail: id + '\n' + form }));
    dispatch.call(doc, new Custom('__shell_answer__', { detail: text }));
  };
  // The body's UTF-8 bytes go into one buffer kept from call to call: the
  // native side copies them out before it returns, and a fresh buffer of
  // tens of MiB costs far more to map and fill than the encoding itself.
  let scratch = new Uint8Array(0);
  const utf8 = (text) => {
    if (scratch.length < text.length) scratch = new Uint8Array(text.length);
    const done = encoder.encodeInto(text, scratch);
    // Not all of it fitted: the text holds characters of more than one byte.
    if (done.read < text.length) return encoder.encode(text);
    return scratch.subarray(0, done.written);
  };
  let head = null;
  doc.addEventListener('__shell_call_head__', (event) => {
    head = typeof event.detail === 'string' ? event.detail : null;
  }, true);
  doc.addEventListener('__shell_call__', (event) => {
    const detail = head;
    const body = event.detail;
    head = null;
    if (detail === null || typeof body !== 'string') return;
    const fields = [];
    let at = 0;
    for (let i = 0; i < 3; i++) {
      const end = detail.indexOf('\n', at);
      if (end < 0) return;
      fields.push(detail.slice(at, end));
      at = end + 1;
    }
    const [id, key, kind] = fields;
    const command = detail.slice(at);
    if (!/^[0-9]+$/.test(id)) return;
    if (native) {
      native(key, String(window.origin), command, kind, utf8(body),
        (form, buffer, start, length) => answer(id, form, decoder.decode(new Uint8Array(buffer, start, length))));
      return;
    }
    post([key, String(window.origin), command, kind, body]).then((reply) => {
      if (typeof reply === 'string') answer(id, 1, reply);
      else if (Array.isArray(reply) && typeof reply[0] === 'string') answer(id, 0, reply[0]);
    }, () => { /* a dropped call gets no answer */ });
  }, true);
})();
)JS";

} // namespace orv::host::linux_gtk
