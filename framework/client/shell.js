// The global scripting object of the shell, injected at document start into
// every top-level document of the window (never into frames). The host
// replaces __SHELL_INVOKE_KEY__ with this run's invoke key before injecting it.
//
// Calls go straight to the bridge extension's object, which this script
// takes off the window before any page script runs: there is no event, no
// global and no message that a page script could listen to or forge. Each
// call's answer comes back to its own function, as an answer kind (0 an
// error text, 1 a JSON text, 2 a string value as its text) and the text's
// UTF-8 bytes. Pushes from native code come to one receiver as a callback
// number and a JSON text. docs/bridge.md describes the wire.
//
// Every built-in used after start is taken here, before any page script can
// replace it, and used so that no later change reaches it: functions are
// bound or applied with the Reflect.apply taken now, never through .call,
// .apply or a prototype lookup; no array or plain object of ours gets an
// index or key written that a prototype setter could catch.
(function () {
  'use strict';
  // Taken off the window first, whatever else happens: no page script may
  // find it.
  const native = window.__shellBridge;
  if (native !== undefined) delete window.__shellBridge;
  if (window.__SHELL__) return;
  const invokeKey = '__SHELL_INVOKE_KEY__';
  const nativeCall = native && native.call;
  const nativeListen = native && native.listen;

  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const ownKeys = Object.keys;
  const ownProperty = Object.getOwnPropertyDescriptor;
  const prototypeOf = Object.getPrototypeOf;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toText = String;
  const isFinite = Number.isFinite;
  const PromiseType = Promise;
  const TypeErrorType = TypeError;
  const RangeErrorType = RangeError;
  const promiseThen = Promise.prototype.then;
  const Uint8 = Uint8Array;
  const typedArrayPrototype = prototypeOf(Uint8Array.prototype);
  const getter = (object, name) => ownProperty(object, name).get;
  const viewBuffer = getter(typedArrayPrototype, 'buffer');
  const viewOffset = getter(typedArrayPrototype, 'byteOffset');
  const viewLength = getter(typedArrayPrototype, 'byteLength');
  const dataViewBuffer = getter(DataView.prototype, 'buffer');
  const dataViewOffset = getter(DataView.prototype, 'byteOffset');
  const dataViewLength = getter(DataView.prototype, 'byteLength');
  const bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  const subarray = Uint8Array.prototype.subarray;
  const isWellFormed = String.prototype.isWellFormed;
  const toWellFormed = String.prototype.toWellFormed;
  const regexTest = RegExp.prototype.test;
  const dateToJSON = Date.prototype.toJSON;
  const datePrototype = Date.prototype;
  const objectPrototype = Object.prototype;
  const standardPrototypes = [Object.prototype, Array.prototype, Function.prototype, String.prototype,
    Number.prototype, Boolean.prototype, BigInt.prototype, Symbol.prototype, RegExp.prototype, Error.prototype];
  const standardCount = standardPrototypes.length;
  const encoder = new TextEncoder();
  const encodeInto = TextEncoder.prototype.encodeInto.bind(encoder);
  const encode = TextEncoder.prototype.encode.bind(encoder);
  const decode = TextDecoder.prototype.decode.bind(new TextDecoder('utf-8', { ignoreBOM: true }));
  const report = typeof reportError === 'function' ? reportError : () => {};
  // What JSON.stringify would escape: quote, backslash, control characters
  // and (taken whole, paired or not) surrogates. Its own exec, so that a
  // page's later change to RegExp.prototype does not reach it.
  const needsEscape = /[\u0000-\u001f"\\\ud800-\udfff]/;
  defineProperty(needsEscape, 'exec', { value: RegExp.prototype.exec });
  const LONG_TEXT = 65536;

  const UNAVAILABLE = 'the command bridge is not available in this document';

  // A toJSON that a page script puts on a standard prototype after load must
  // not change what a call sends; one of the value's own, or of its own
  // class, is the page's way to say how it is written.
  function ownToJSON(value) {
    let object = value;
    while (object !== null) {
      for (let i = 0; i < standardCount; i++)
        if (object === standardPrototypes[i]) return undefined;
      if (object === datePrototype) return dateToJSON;
      const property = ownProperty(object, 'toJSON');
      if (property) return typeof property.value === 'function' ? property.value : undefined;
      object = prototypeOf(object);
    }
    return undefined;
  }

  // JSON.stringify's rules, without reading anything a page script may have
  // changed on the built-ins since.
  function write(value, holder, key, seen, depth) {
    if (value !== null && (typeof value === 'object' || typeof value === 'bigint')) {
      const toJSON = typeof value === 'object' ? ownToJSON(value) : undefined;
      if (toJSON) value = apply(toJSON, value, [key]);
    }
    switch (typeof value) {
    case 'string': return stringify(value);
    case 'number': return isFinite(value) ? stringify(value) : 'null';
    case 'boolean': return value ? 'true' : 'false';
    case 'bigint': throw new TypeErrorType('a BigInt cannot be sent');
    case 'undefined': case 'function': case 'symbol': return undefined;
    }
    if (value === null) return 'null';
    if (depth > 10000) throw new RangeErrorType('the arguments are nested too deeply');
    for (let at = seen; at !== null; at = at.up)
      if (at.value === value) throw new TypeErrorType('the arguments hold a cycle');
    const inner = { value, up: seen };
    if (isArray(value)) {
      const length = value.length;
      let out = '[';
      for (let i = 0; i < length; i++) {
        const item = write(value[i], value, toText(i), inner, depth + 1);
        out += (i ? ',' : '') + (item === undefined ? 'null' : item);
      }
      return out + ']';
    }
    const keys = ownKeys(value);
    let out = '{';
    let first = true;
    for (let i = 0; i < keys.length; i++) {
      const item = write(value[keys[i]], value, keys[i], inner, depth + 1);
      if (item === undefined) continue;
      out += (first ? '' : ',') + stringify(keys[i]) + ':' + item;
      first = false;
    }
    return out + '}';
  }

  // The JSON of the arguments. A long string with nothing to escape (a
  // snapshot's base64 text) is its own JSON between quotes: the engine's
  // serialiser would copy it character by character (about 270 ms for
  // 89 MB), whereas the joined text stays a rope until it is encoded.
  function jsonOf(args) {
    if (args !== null && typeof args === 'object' && prototypeOf(args) === objectPrototype && !ownToJSON(args)) {
      const keys = ownKeys(args);
      let out = '{';
      let first = true;
      for (let i = 0; i < keys.length; i++) {
        const value = args[keys[i]];
        let item;
        if (typeof value === 'string' && value.length >= LONG_TEXT && !apply(regexTest, needsEscape, [value]))
          item = '"' + value + '"';
        else
          item = write(value, args, keys[i], { value: args, up: null }, 1);
        if (item === undefined) continue;
        out += (first ? '' : ',') + stringify(keys[i]) + ':' + item;
        first = false;
      }
      return out + '}';
    }
    const json = write(args, null, '', null, 0);
    return json === undefined ? 'null' : json;
  }

  // The bytes of an ArrayBuffer or a view of one, or null for anything else.
  // Brand checks, not instanceof, which a page script can redefine.
  function bytesOf(value) {
    if (value === null || typeof value !== 'object' || isArray(value)) return null;
    // The usual arguments, a plain object, need no brand check that throws.
    const prototype = prototypeOf(value);
    if (prototype === objectPrototype || prototype === null) return null;
    if (isView(value)) {
      try {
        return new Uint8(apply(viewBuffer, value, []), apply(viewOffset, value, []), apply(viewLength, value, []));
      } catch (notTyped) {
        return new Uint8(apply(dataViewBuffer, value, []), apply(dataViewOffset, value, []),
          apply(dataViewLength, value, []));
      }
    }
    try {
      apply(bufferLength, value, []);
    } catch (notBuffer) {
      return null;
    }
    return new Uint8(value);
  }

  // The body's UTF-8 bytes go into one buffer kept from call to call: the
  // extension copies them out before it returns, and a fresh buffer of tens
  // of MiB costs far more to map and fill than the encoding itself.
  let scratch = new Uint8(0);
  function utf8(text) {
    if (apply(viewLength, scratch, []) < text.length) scratch = new Uint8(text.length);
    const done = encodeInto(text, scratch);
    // Not all of it fitted: the text holds characters of more than one byte.
    if (done.read < text.length) return encode(text);
    return apply(subarray, scratch, [0, done.written]);
  }

  function settle(resolve, reject, kind, bytes) {
    const text = decode(bytes);
    if (kind === 2) {
      resolve(text);
      return;
    }
    if (kind !== 1) {
      reject(text);
      return;
    }
    let value;
    try {
      value = parse(text);
    } catch (error) {
      reject(toText(error));
      return;
    }
    resolve(value);
  }

  function invoke(cmd, args = {}) {
    return new PromiseType((resolve, reject) => {
      if (typeof nativeCall !== 'function') {
        reject(UNAVAILABLE);
        return;
      }
      let command;
      let kind = 'json';
      let body;
      try {
        // A name that is not well-formed UTF-16 is sent with U+FFFD where
        // it cannot be shown, and so names no command: the encoder writes
        // lone surrogates so, and the access check refuses it as it is.
        command = toText(cmd);
        if (!apply(isWellFormed, command, [])) command = apply(toWellFormed, command, []);
        const bytes = bytesOf(args);
        if (bytes !== null) {
          kind = 'bytes';
          body = bytes;
        } else {
          body = utf8(jsonOf(args));
        }
      } catch (error) {
        reject(toText(error));
        return;
      }
      nativeCall(invokeKey, kind, encode(command), body, (answerKind, bytes) => settle(resolve, reject, answerKind, bytes));
    });
  }

  // Functions that native code calls by number, with one parsed value.
  const callbacks = { __proto__: null };
  let nextCallback = 1;

  function transformCallback(fn, once = false) {
    if (typeof fn !== 'function') throw new TypeErrorType('transformCallback takes a function');
    const id = nextCallback++;
    callbacks[id] = { fn, once: !!once };
    return id;
  }

  function unregisterCallback(id) {
    delete callbacks[id];
  }

  if (typeof nativeListen === 'function') {
    nativeListen((id, bytes) => {
      const text = decode(bytes);
      const entry = callbacks[id];
      if (entry === undefined) return;
      if (entry.once) delete callbacks[id];
      let value;
      try {
        value = parse(text);
      } catch (error) {
        report(error);
        return;
      }
      try {
        entry.fn(value);
      } catch (error) {
        report(error);
      }
    });
  }

  function then(promise, onValue) {
    return apply(promiseThen, promise, [onValue]);
  }

  function plugin(name, commands) {
    const wrappers = {};
    for (const command of commands) {
      const camel = command.replace(/_([a-z])/g, (_, c) => c.toUpperCase());
      wrappers[camel] = (args = {}) => invoke('plugin:' + name + '|' + command, args);
    }
    return freeze(wrappers);
  }

  // Events go through the event plugin; a handler is known to the native
  // side by the callback number it is registered under.
  const event = freeze({
    listen(name, handler, options = {}) {
      const id = transformCallback(handler);
      const target = options.target === undefined ? { kind: 'Any' } : options.target;
      return then(invoke('plugin:event|listen', { event: name, target, handler: id }), (eventId) => () => {
        unregisterCallback(id);
        return invoke('plugin:event|unlisten', { event: name, eventId });
      });
    },
    once(name, handler, options = {}) {
      let unlisten = null;
      return then(event.listen(name, (payload) => {
        if (unlisten) unlisten();
        handler(payload);
      }, options), (stop) => {
        unlisten = stop;
        return stop;
      });
    },
    emit(name, payload) {
      return invoke('plugin:event|emit', { event: name, payload });
    },
    emitTo(target, name, payload) {
      const resolved = typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
      return invoke('plugin:event|emit_to', { target: resolved, event: name, payload });
    },
  });

  defineProperty(window, '__SHELL__', {
    value: freeze({
      core: freeze({ invoke, transformCallback, unregisterCallback }),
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
