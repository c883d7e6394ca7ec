// The bridge's relay. It runs in a script world of its own, in the top frame
// only, where page scripts can neither reach it nor change what it uses: the
// window object of this world is not the page's, so no page script can
// replace `origin` on it. It gives the bridge extension a function that reads
// the document's origin as the engine serialises it; the extension calls it
// for every call and sends that origin to the window host with the call.
(function () {
  'use strict';
  const win = window;
  const text = String;
  shellRelayOrigin(() => text(win.origin));
})();
