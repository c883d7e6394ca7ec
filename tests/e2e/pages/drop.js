// Listens for the window's file-drop events and counts the drag events the
// page itself gets; reports both, and its URL, after the driver's drag.
const DROP_EVENTS = ['shell://drag-enter', 'shell://drag-over', 'shell://drag-drop', 'shell://drag-leave'];
const heard = [];
const pageEvents = { dragenter: 0, dragover: 0, drop: 0 };
for (const name of Object.keys(pageEvents)) {
  document.addEventListener(name, (event) => { pageEvents[name]++; event.preventDefault(); });
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  const startUrl = location.href;
  const events = window.__SHELL__.event;
  const listening = !!(events && events.listen);
  if (listening) {
    for (const name of DROP_EVENTS) {
      await events.listen(name, (event) => heard.push({ event: event.event, payload: event.payload }));
    }
  }
  await report('drop-ready', { listening, startUrl });
  await fetch('/proceed/dropped');
  // The events travel on their own: give them time to arrive.
  for (let i = 0; i < 100 && listening && !heard.some((e) => e.event === 'shell://drag-drop'); i++) await sleep(100);
  await report('drop', { startUrl, url: location.href, heard, pageEvents, alive: await call('plugin:window|title', {}) });
})();
