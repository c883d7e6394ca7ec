// Listens for the window's own events; for each step the driver takes
// from outside, waits for the event it should cause and reports what was
// heard since the step before, with the commands' answers of that moment.
const WINDOW_EVENTS = ['shell://resize', 'shell://move', 'shell://focus', 'shell://blur', 'shell://theme-changed',
  'shell://scale-change'];
const STEPS = [
  { name: 'resize', wait: 'shell://resize' },
  { name: 'move', wait: 'shell://move' },
  { name: 'blur', wait: 'shell://blur' },
  { name: 'focus', wait: 'shell://focus' },
  { name: 'theme', wait: 'shell://theme-changed' },
  { name: 'scale', wait: 'shell://scale-change', settle: true },
];
const heard = [];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const win = (name) => call('plugin:window|' + name, {});

async function answers() {
  return { inner_size: await win('inner_size'), outer_position: await win('outer_position'),
    is_focused: await win('is_focused'), theme: await win('theme'), scale_factor: await win('scale_factor') };
}

(async () => {
  const listening = [];
  for (const name of WINDOW_EVENTS) {
    listening.push(await outcome(window.__SHELL__.event.listen(name,
      (event) => heard.push({ event: event.event, payload: event.payload })).then(() => 'listening')));
  }
  const ready = { listening, answers: await answers() };
  let start = heard.length;
  await report('events-ready', ready);
  for (const step of STEPS) {
    await fetch('/proceed/' + step.name);
    for (let i = 0; i < 150 && !heard.slice(start).some((e) => e.event === step.wait); i++) await sleep(100);
    if (step.settle) {
      // The window reaches its new size in configure events after the one
      // that changed the scale: wait for the resize event of that size.
      const settled = () => {
        const resizes = heard.slice(start).filter((e) => e.event === 'shell://resize');
        return resizes.length > 0 && JSON.stringify(resizes[resizes.length - 1].payload);
      };
      for (let i = 0; i < 150; i++) {
        const size = await win('inner_size');
        if (settled() === JSON.stringify(size.ok)) break;
        await sleep(100);
      }
    }
    // The driver takes its next step as soon as a report arrives, before
    // its fetch settles: what is heard from here on is the next step's.
    const seen = heard.slice(start);
    start = heard.length;
    await report(step.name, { heard: seen, answers: await answers() });
  }
})();
