// Listens for the window's close requests and answers each as the driver
// says: "goon" lets the close go on, "keep" keeps the window, "hang" never
// answers.
let requests = 0;
const answer = (requestId, goOn) => call('plugin:__shell_close__|answer', { requestId, goOn });

(async () => {
  const listening = await outcome(window.__SHELL__.event.listen('shell://close-requested', async (event) => {
    const n = ++requests;
    await report('request-' + n, { payload: event.payload });
    const decision = await Promise.race(['goon', 'keep', 'hang'].map(
      (choice) => fetch('/proceed/' + n + '-' + choice).then(() => choice)));
    if (decision === 'hang') {
      await report('hung-' + n, {});
      return;
    }
    const given = await answer(event.payload.requestId, decision === 'goon');
    // The answer settles its one request: given again, it is refused.
    const again = decision === 'keep' ? await answer(event.payload.requestId, true) : null;
    await report('answered-' + n, { given, again });
  }).then(() => 'listening'));
  await report('close-ready', { listening });
})();
