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
  const promiseResolve = Promise.resolve.bind(Promise);
  const ErrorType = Error;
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
  // A text with nothing that JSON.stringify would escape: no quote,
  // backslash, control character or (taken whole, paired or not)
  // surrogate. Matched whole, which the engine scans about a third faster
  // than it searches for one such character. Its own exec, so that a page's
  // later change to RegExp.prototype does not reach it.
  const nothingToEscape = /^[^\u0000-\u001f"\\\ud800-\udfff]*$/;
  defineProperty(nothingToEscape, 'exec', { value: RegExp.prototype.exec });
  const LONG_TEXT = 65536;
  // A body buffer up to this size is kept for good; a larger one only while
  // calls keep coming.
  const SCRATCH_KEPT = 1 << 20;
  const SCRATCH_IDLE_MS = 1000;
  const setTimer = setTimeout;
  const ArrayBufferType = ArrayBuffer;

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

  // A list of texts, encoded one after another: no text of it is ever
  // joined to another.
  function piece(text) {
    return { __proto__: null, text, next: null };
  }

  // The JSON of the arguments, as pieces. A long string with nothing to
  // escape (a snapshot's base64 text) is its own JSON between quotes and
  // goes as a piece of its own: the engine's serialiser would copy it
  // character by character (about 270 ms for 89 MB), and joined to the
  // rest it would be flattened into a new string of its size before it is
  // encoded (about 0.5 s for 89 MB, most of it in first-touch faults).
  function jsonPieces(args) {
    if (args !== null && typeof args === 'object' && prototypeOf(args) === objectPrototype && !ownToJSON(args)) {
      const keys = ownKeys(args);
      const first = piece('{');
      let last = first;
      let out = '{';
      let empty = true;
      for (let i = 0; i < keys.length; i++) {
        const value = args[keys[i]];
        const name = (empty ? '' : ',') + stringify(keys[i]) + ':';
        if (typeof value === 'string' && value.length >= LONG_TEXT && apply(regexTest, nothingToEscape, [value])) {
          last.text = out + name + '"';
          last = last.next = piece(value);
          last = last.next = piece('"');
          out = '"';
          empty = false;
          continue;
        }
        const item = write(value, args, keys[i], { value: args, up: null }, 1);
        if (item === undefined) continue;
        out += name + item;
        empty = false;
      }
      last.text = out + '}';
      return first;
    }
    const json = write(args, null, '', null, 0);
    return piece(json === undefined ? 'null' : json);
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
  // of MiB costs far more to map and fill than the encoding itself. A large
  // one is let go once no call has been on the way for SCRATCH_IDLE_MS, for
  // the collector to give back.
  let scratch = new ArrayBufferType(0);
  let callsOnTheWay = 0;
  let callEvents = 0;
  function callEnded() {
    callsOnTheWay--;
    const planned = ++callEvents;
    if (callsOnTheWay > 0 || apply(bufferLength, scratch, []) <= SCRATCH_KEPT) return;
    apply(setTimer, window, [() => {
      if (planned === callEvents) scratch = new ArrayBufferType(0);
    }, SCRATCH_IDLE_MS]);
  }

  function utf8(first) {
    let length = 0;
    for (let at = first; at !== null; at = at.next) length += at.text.length;
    if (apply(bufferLength, scratch, []) < length) scratch = new ArrayBufferType(length);
    let written = 0;
    for (let at = first; at !== null; at = at.next) {
      const done = encodeInto(at.text, new Uint8(scratch, written, length - written));
      // Not all of it fitted: the text holds characters of more than one
      // byte. Rare for a long text; joined, it is encoded anew.
      if (done.read < at.text.length) {
        let text = '';
        for (let each = first; each !== null; each = each.next) text += each.text;
        return encode(text);
      }
      written += done.written;
    }
    return new Uint8(scratch, 0, written);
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
          body = utf8(jsonPieces(args));
        }
      } catch (error) {
        reject(toText(error));
        return;
      }
      callsOnTheWay++;
      callEvents++;
      nativeCall(invokeKey, kind, encode(command), body, (answerKind, bytes) => {
        callEnded();
        settle(resolve, reject, answerKind, bytes);
      });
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

  function thenBoth(promise, onValue, onError) {
    return apply(promiseThen, promise, [onValue, onError]);
  }

  // Events go through the event plugin; a handler is known to the native
  // side by the callback number it is registered under, and gets each event
  // as {event, id, payload}.
  const event = freeze({
    listen(name, handler, options = {}) {
      const id = transformCallback(handler);
      const target = options.target === undefined ? { kind: 'Any' } : options.target;
      return thenBoth(invoke('plugin:event|listen', { event: name, target, handler: id }), (eventId) => () => {
        unregisterCallback(id);
        return invoke('plugin:event|unlisten', { event: name, eventId });
      }, (error) => {
        unregisterCallback(id);
        throw error;
      });
    },
    once(name, handler, options = {}) {
      let unlisten = null;
      let heard = false;
      return then(event.listen(name, (heardEvent) => {
        if (heard) return;
        heard = true;
        if (unlisten) unlisten();
        handler(heardEvent);
      }, options), (stop) => {
        unlisten = stop;
        if (heard) stop();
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

  // Settles with every value of `promises` (an array of ours), or with the
  // first refusal; Promise.all would go through what a page can replace.
  function all(promises) {
    return new PromiseType((resolve, reject) => {
      const values = [];
      let left = promises.length;
      if (left === 0) resolve(values);
      for (let i = 0; i < promises.length; i++) {
        thenBoth(promises[i], (value) => {
          defineProperty(values, i, { value, enumerable: true });
          if (--left === 0) resolve(values);
        }, reject);
      }
    });
  }

  // Several listeners that stop together: resolves to one unlisten function.
  // When one cannot be made, those that were are stopped again.
  function listenAll(names, handlerFor) {
    const pending = [];
    for (let i = 0; i < names.length; i++)
      defineProperty(pending, i, { value: event.listen(names[i], handlerFor(names[i])), enumerable: true });
    const stopAll = (stops) => () => {
      const done = [];
      for (let i = 0; i < stops.length; i++) defineProperty(done, i, { value: stops[i](), enumerable: true });
      return then(all(done), () => null);
    };
    return thenBoth(all(pending), stopAll, (error) => {
      for (let i = 0; i < pending.length; i++) thenBoth(pending[i], (stop) => stop(), () => {});
      throw error;
    });
  }

  // The window's own events, by the names the window host emits them with.
  const WINDOW_EVENT = freeze({
    resize: 'shell://resize',
    move: 'shell://move',
    focus: 'shell://focus',
    blur: 'shell://blur',
    scale: 'shell://scale-change',
    theme: 'shell://theme-changed',
    closeRequested: 'shell://close-requested',
    dragEnter: 'shell://drag-enter',
    dragOver: 'shell://drag-over',
    dragDrop: 'shell://drag-drop',
    dragLeave: 'shell://drag-leave',
  });
  const CLOSE_ANSWER = 'plugin:__shell_close__|answer';
  const DRAG_TYPE = freeze({
    [WINDOW_EVENT.dragEnter]: 'enter', [WINDOW_EVENT.dragOver]: 'over',
    [WINDOW_EVENT.dragDrop]: 'drop', [WINDOW_EVENT.dragLeave]: 'leave',
  });

  // The close goes on once the handler returns, or its promise settles,
  // unless it called preventDefault(); the answer names the one request.
  function closeHandler(handler) {
    return (heard) => {
      let prevented = false;
      const closeEvent = freeze({
        event: heard.event, id: heard.id, payload: heard.payload,
        preventDefault() { prevented = true; },
        isPreventDefault() { return prevented; },
      });
      const requestId = heard.payload === null || typeof heard.payload !== 'object' ? undefined : heard.payload.requestId;
      const answer = () => invoke(CLOSE_ANSWER, { requestId, goOn: !prevented });
      let result;
      try {
        result = handler(closeEvent);
      } catch (error) {
        report(error);
      }
      thenBoth(promiseResolve(result), answer, (error) => {
        report(error);
        return answer();
      });
    };
  }

  function commandsOf(name, commands, fixedArgs) {
    const wrappers = {};
    for (let i = 0; i < commands.length; i++) {
      const [method, command] = commands[i];
      defineProperty(wrappers, method, {
        value: () => invoke('plugin:' + name + '|' + command, fixedArgs), enumerable: true,
      });
    }
    return wrappers;
  }

  const WINDOW_COMMANDS = [
    ['availableMonitors', 'available_monitors'], ['currentMonitor', 'current_monitor'],
    ['cursorPosition', 'cursor_position'], ['innerPosition', 'inner_position'], ['innerSize', 'inner_size'],
    ['isAlwaysOnTop', 'is_always_on_top'], ['isClosable', 'is_closable'], ['isDecorated', 'is_decorated'],
    ['isEnabled', 'is_enabled'], ['isFocused', 'is_focused'], ['isFullscreen', 'is_fullscreen'],
    ['isMaximizable', 'is_maximizable'], ['isMaximized', 'is_maximized'], ['isMinimizable', 'is_minimizable'],
    ['isMinimized', 'is_minimized'], ['isResizable', 'is_resizable'], ['isVisible', 'is_visible'],
    ['outerPosition', 'outer_position'], ['outerSize', 'outer_size'], ['primaryMonitor', 'primary_monitor'],
    ['scaleFactor', 'scale_factor'], ['theme', 'theme'], ['title', 'title'],
    ['toggleMaximize', 'internal_toggle_maximize'],
  ];

  // The calling window: its commands answer for it without a label.
  const currentWindow = (() => {
    const w = commandsOf('window', WINDOW_COMMANDS, {});
    const on = (name) => (handler) => event.listen(name, handler);
    w.monitorFromPoint = (x, y) => invoke('plugin:window|monitor_from_point', { x, y });
    w.listen = (name, handler) => event.listen(name, handler);
    w.once = (name, handler) => event.once(name, handler);
    w.onResized = on(WINDOW_EVENT.resize);
    w.onMoved = on(WINDOW_EVENT.move);
    w.onScaleChanged = on(WINDOW_EVENT.scale);
    w.onThemeChanged = on(WINDOW_EVENT.theme);
    // One handler for both: the payload is whether the window has the focus.
    w.onFocusChanged = (handler) => listenAll([WINDOW_EVENT.focus, WINDOW_EVENT.blur],
      (name) => (heard) => handler({ event: heard.event, id: heard.id, payload: name === WINDOW_EVENT.focus }));
    // One handler for the four: the payload says which, with the drag's
    // paths and position where it has them.
    w.onDragDropEvent = (handler) => listenAll(
      [WINDOW_EVENT.dragEnter, WINDOW_EVENT.dragOver, WINDOW_EVENT.dragDrop, WINDOW_EVENT.dragLeave],
      (name) => (heard) => {
        const payload = { type: DRAG_TYPE[name] };
        if (heard.payload !== null && typeof heard.payload === 'object') {
          payload.paths = heard.payload.paths;
          payload.position = heard.payload.position;
        }
        handler({ event: heard.event, id: heard.id, payload });
      });
    w.onCloseRequested = (handler) => event.listen(WINDOW_EVENT.closeRequested, closeHandler(handler));
    return freeze(w);
  })();

  const currentWebview = (() => {
    const v = commandsOf('webview', [['position', 'webview_position'], ['size', 'webview_size']], {});
    v.window = () => currentWindow;
    return freeze(v);
  })();

  const app = freeze(commandsOf('app', [
    ['getVersion', 'version'], ['getName', 'name'], ['getIdentifier', 'identifier'],
    ['getToolkitVersion', 'toolkit_version'], ['getBundleType', 'bundle_type'],
    ['supportsMultipleWindows', 'supports_multiple_windows'],
  ], {}));

  const BaseDirectory = freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8, Public: 9,
    Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15, AppCache: 16, AppLog: 17,
    Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22, Template: 23,
  });

  const path = (() => {
    const p = {};
    const names = ownKeys(BaseDirectory);
    for (let i = 0; i < names.length; i++) {
      const directory = BaseDirectory[names[i]];
      const method = names[i][0].toLowerCase() + names[i].slice(1) + 'Dir';
      p[method] = () => invoke('plugin:path|resolve_directory', { directory });
    }
    p.resolveDirectory = (directory, relative) => invoke('plugin:path|resolve_directory',
      relative === undefined ? { directory } : { directory, path: relative });
    p.join = (...paths) => invoke('plugin:path|join', { paths });
    p.resolve = (...paths) => invoke('plugin:path|resolve', { paths });
    p.normalize = (text) => invoke('plugin:path|normalize', { path: text });
    p.dirname = (text) => invoke('plugin:path|dirname', { path: text });
    p.extname = (text) => invoke('plugin:path|extname', { path: text });
    p.basename = (text, ext) => invoke('plugin:path|basename', ext === undefined ? { path: text } : { path: text, ext });
    p.isAbsolute = (text) => invoke('plugin:path|is_absolute', { path: text });
    p.sep = () => '/';
    p.delimiter = () => ':';
    return freeze(p);
  })();

  const CHANNEL_FETCH = 'plugin:__shell_channel__|fetch';

  // A channel native code streams messages through: sent as a command's
  // argument it is its callback number. Messages come as {index, message},
  // or {index, fetch: id} for one parked on the native side, and reach
  // onmessage in index order, whichever way each came.
  class Channel {
    #id;
    #handler = () => {};
    #next = 0;
    #waiting = { __proto__: null }; // index → {ready, value}

    constructor(onmessage) {
      this.#id = transformCallback((message) => this.#arrived(message));
      if (onmessage !== undefined) this.onmessage = onmessage;
    }

    get id() { return this.#id; }
    get onmessage() { return this.#handler; }
    set onmessage(handler) {
      if (typeof handler !== 'function') throw new TypeErrorType('a channel\'s onmessage is a function');
      this.#handler = handler;
    }

    toJSON() { return this.#id; }

    #arrived(message) {
      if (message === null || typeof message !== 'object' || !isFinite(message.index)) return;
      const index = message.index;
      if (index < this.#next || this.#waiting[index] !== undefined) return;
      const slot = { ready: false, value: undefined };
      this.#waiting[index] = slot;
      if (message.fetch === undefined) {
        slot.ready = true;
        slot.value = message.message;
        this.#flush();
        return;
      }
      thenBoth(invoke(CHANNEL_FETCH, { id: message.fetch }), (value) => {
        slot.ready = true;
        slot.value = value;
        this.#flush();
      }, (error) => {
        // A message that cannot be taken any more is reported, not waited
        // for: the ones after it still arrive.
        report(new ErrorType('channel message ' + index + ' could not be taken: ' + error));
        slot.ready = true;
        slot.lost = true;
        this.#flush();
      });
    }

    #flush() {
      for (let slot = this.#waiting[this.#next]; slot !== undefined && slot.ready; slot = this.#waiting[this.#next]) {
        delete this.#waiting[this.#next];
        this.#next++;
        if (slot.lost) continue;
        try {
          this.#handler(slot.value);
        } catch (error) {
          report(error);
        }
      }
    }
  }
  freeze(Channel);
  freeze(Channel.prototype);

  defineProperty(window, '__SHELL__', {
    value: freeze({
      core: freeze({ invoke, transformCallback, unregisterCallback }),
      event,
      window: freeze({ getCurrentWindow: () => currentWindow }),
      webview: freeze({ getCurrentWebview: () => currentWebview }),
      app,
      path,
      BaseDirectory,
      Channel,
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
