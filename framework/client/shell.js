// The global scripting object of the shell, injected at document start into
// every top-level document of the window (never into frames). The host
// replaces __SHELL_INVOKE_KEY__ with this run's invoke key before injecting it.
//
// A call travels to the host's relay, which runs in a script world of its
// own, as two events on the document, one right after the other:
// "__shell_call_head__" with "ID\nKEY\nKIND\n" + command (KIND is "json" or
// "bytes") and "__shell_call__" with the body alone, so that a large body is
// never joined to anything. The answer comes back the same way:
// "__shell_answer_head__" with "ID\n" + FORM, then "__shell_answer__" with
// the text: FORM "0" an error text, "1" a JSON text, "2" the value of an
// answer that is a JSON string with nothing escaped (the relay has taken its
// quotes off; a snapshot's tens of MiB need no parse). Must match the relay
// of the host.
(function () {
  'use strict';
  if (window.__SHELL__) return;
  const invokeKey = '__SHELL_INVOKE_KEY__';

  // Taken now, before any page script can replace them.
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const addListener = EventTarget.prototype.addEventListener;
  const Custom = CustomEvent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const fromCharCode = String.fromCharCode;
  const isView = ArrayBuffer.isView;
  const ArrayBufferType = ArrayBuffer;
  const Uint8 = Uint8Array;
  const PromiseType = Promise;
  const MapType = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;

  const objectPrototype = Object.prototype;
  const prototypeOf = Object.getPrototypeOf;
  const ownKeys = Object.keys;
  const ownProperty = Object.getOwnPropertyDescriptor;
  const regexTest = RegExp.prototype.test;
  // What JSON.stringify would escape: quote, backslash, control characters
  // and (taken whole, paired or not) surrogates. Its own exec, so that a
  // page's later change to RegExp.prototype does not reach it.
  const needsEscape = /[\u0000-\u001f"\\\ud800-\udfff]/;
  Object.defineProperty(needsEscape, 'exec', { value: RegExp.prototype.exec });
  const LONG_TEXT = 65536;

  const pending = new MapType();
  let nextId = 1;

  let answerHead = null;
  addListener.call(doc, '__shell_answer_head__', (event) => {
    answerHead = typeof event.detail === 'string' ? event.detail : null;
  }, true);
  addListener.call(doc, '__shell_answer__', (event) => {
    const head = answerHead;
    const text = event.detail;
    answerHead = null;
    if (head === null || typeof text !== 'string') return;
    const end = indexOf.call(head, '\n');
    const id = Number(slice.call(head, 0, end));
    const call = mapGet.call(pending, id);
    if (!call) return;
    mapDelete.call(pending, id);
    const form = head[end + 1];
    if (form === '2') {
      call.resolve(text);
      return;
    }
    if (form !== '1') {
      call.reject(text);
      return;
    }
    let value;
    try {
      value = parse(text);
    } catch (error) {
      call.reject(String(error));
      return;
    }
    call.resolve(value);
  }, true);

  // Bytes travel as a string of one character per byte.
  function byteString(bytes) {
    const view = bytes instanceof ArrayBufferType
      ? new Uint8(bytes)
      : new Uint8(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let out = '';
    for (let at = 0; at < view.length; at += 0x8000)
      out += fromCharCode.apply(null, view.subarray(at, at + 0x8000));
    return out;
  }

  // JSON.stringify(args), but for a plain object of strings with a long one
  // among them (a snapshot's base64 text): the engine's serialiser copies
  // such a text character by character (about 270 ms for 89 MB), whereas a
  // string with nothing to escape is its own JSON between quotes, and the
  // joined text stays a rope until the relay encodes it. Any getter, toJSON,
  // other value or character to escape takes the serialiser.
  function jsonOf(args) {
    if (args === null || typeof args !== 'object' || prototypeOf(args) !== objectPrototype || 'toJSON' in args)
      return stringify(args);
    const keys = ownKeys(args);
    const values = [];
    let long = false;
    for (let i = 0; i < keys.length; i++) {
      const property = ownProperty(args, keys[i]);
      if (!property || typeof property.value !== 'string') return stringify(args);
      values[i] = property.value;
      if (property.value.length >= LONG_TEXT) long = true;
    }
    if (!long) return stringify(args);
    let out = '{';
    for (let i = 0; i < keys.length; i++) {
      const value = values[i];
      const plain = value.length >= LONG_TEXT && !regexTest.call(needsEscape, value);
      out += (i ? ',' : '') + stringify(keys[i]) + ':' + (plain ? '"' + value + '"' : stringify(value));
    }
    return out + '}';
  }

  function invoke(cmd, args = {}) {
    return new PromiseType((resolve, reject) => {
      const command = String(cmd);
      let kind = 'json';
      let body;
      try {
        if (args instanceof ArrayBufferType || isView(args)) {
          kind = 'bytes';
          body = byteString(args);
        } else {
          body = jsonOf(args);
          if (body === undefined) body = 'null';
        }
      } catch (error) {
        reject(String(error));
        return;
      }
      const id = nextId++;
      mapSet.call(pending, id, { resolve, reject });
      dispatch.call(doc, new Custom('__shell_call_head__', { detail: id + '\n' + invokeKey + '\n' + kind + '\n' + command }));
      dispatch.call(doc, new Custom('__shell_call__', { detail: body }));
    });
  }

  function plugin(name, commands) {
    const wrappers = {};
    for (const command of commands) {
      const camel = command.replace(/_([a-z])/g, (_, c) => c.toUpperCase());
      wrappers[camel] = (args = {}) => invoke('plugin:' + name + '|' + command, args);
    }
    return Object.freeze(wrappers);
  }

  // Events go through the event plugin; a handler is known to the native
  // side by the number it is registered under here.
  const handlers = new MapType();
  let nextHandler = 1;
  const event = Object.freeze({
    async listen(name, handler, options = {}) {
      const id = nextHandler++;
      mapSet.call(handlers, id, handler);
      const target = options.target === undefined ? { kind: 'Any' } : options.target;
      const eventId = await invoke('plugin:event|listen', { event: name, target, handler: id });
      return () => {
        mapDelete.call(handlers, id);
        return invoke('plugin:event|unlisten', { event: name, eventId });
      };
    },
    async once(name, handler, options = {}) {
      let unlisten = null;
      unlisten = await event.listen(name, (payload) => {
        if (unlisten) unlisten();
        handler(payload);
      }, options);
      return unlisten;
    },
    emit(name, payload) {
      return invoke('plugin:event|emit', { event: name, payload });
    },
    emitTo(target, name, payload) {
      const resolved = typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
      return invoke('plugin:event|emit_to', { target: resolved, event: name, payload });
    },
  });

  Object.defineProperty(window, '__SHELL__', {
    value: Object.freeze({
      core: Object.freeze({ invoke }),
      event,
      window: plugin('window', [
        'available_monitors', 'current_monitor', 'cursor_position', 'get_all_windows', 'inner_position',
        'inner_size', 'internal_toggle_maximize', 'is_always_on_top', 'is_closable', 'is_decorated',
        'is_enabled', 'is_focused', 'is_fullscreen', 'is_maximizable', 'is_maximized', 'is_minimizable',
        'is_minimized', 'is_resizable', 'is_visible', 'monitor_from_point', 'outer_position', 'outer_size',
        'primary_monitor', 'scale_factor', 'theme', 'title']),
      webview: plugin('webview', ['get_all_webviews', 'webview_position', 'webview_size']),
      app: plugin('app', ['bundle_type', 'identifier', 'name', 'supports_multiple_windows', 'version']),
      path: plugin('path', [
        'basename', 'dirname', 'extname', 'is_absolute', 'join', 'normalize', 'resolve', 'resolve_directory']),
      image: plugin('image', ['from_bytes', 'from_path', 'new', 'rgba', 'size']),
      menu: plugin('menu', [
        'append', 'create_default', 'get', 'insert', 'is_checked', 'is_enabled', 'items', 'new', 'popup',
        'prepend', 'remove', 'remove_at', 'set_accelerator', 'set_as_app_menu', 'set_as_window_menu',
        'set_checked', 'set_enabled', 'set_icon', 'set_text', 'text']),
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
