// Native code streams messages through a channel this page passes: small
// ones inline, large ones parked and taken with the fetch command. The page
// reloads itself once to see what goes with its document.
const S = window.__SHELL__;
const FETCH = 'plugin:__shell_channel__|fetch';
const INLINE_LIMIT = 64 * 1024;
// Inline and parked ones mixed, so that a small one after a large one has
// to wait for the fetch before the two.
const SIZES = [8, 200000, 3, 16 * 1024 * 1024, 0, 70000, INLINE_LIMIT - 64, 5];

const letter = (n) => String.fromCharCode(97 + (n % 26));

// Resolves once `done()` holds, or after two minutes, whichever is first.
function until(done) {
  const deadline = Date.now() + 120000;
  return new Promise((resolve) => {
    const look = () => (done() || Date.now() > deadline ? resolve() : setTimeout(look, 20));
    look();
  });
}

// Through the client's Channel: what reached onmessage, in its order.
async function throughChannel(sizes) {
  const got = [];
  const channel = new S.Channel((message) => got.push(message));
  const sent = await call('test_channel', { channel, sizes });
  await until(() => got.length >= sizes.length);
  return {
    sent,
    heard: got.map((m) => ({ n: m.n, length: m.text.length, whole: m.text === letter(m.n).repeat(sizes[m.n]) })),
  };
}

// Through a bare callback: the messages as they came, unfetched.
async function raw(command, args, count) {
  const got = [];
  const callback = S.core.transformCallback((message) => got.push(message));
  await call(command, { ...args, channel: callback });
  await until(() => got.length >= count);
  return got;
}

async function firstDocument() {
  const r = {};
  r.channel = await throughChannel(SIZES);

  const messages = await raw('test_channel', { sizes: [8, 200000, 200000] }, 3);
  r.rawShape = messages.map((m) => ({ index: m.index, keys: Object.keys(m).sort() }));
  const parked = messages.filter((m) => m.fetch !== undefined).map((m) => m.fetch);
  const taken = await call(FETCH, { id: parked[0] });
  r.taken = taken.ok ? { n: taken.ok.n, whole: taken.ok.text === letter(1).repeat(200000) } : taken;
  r.takenAgain = { id: parked[0], answer: await call(FETCH, { id: parked[0] }) };
  r.neverParked = await call(FETCH, { id: 987654321 });
  r.wrongType = await call(FETCH, { id: String(parked[1]) });

  // parked[1] is left for the reload to drop.
  r.left = parked[1];
  r.parkedBefore = await call('test_channel_parked', {});
  r.document = r.channel.sent;
  sessionStorage.setItem('channel-first', JSON.stringify(r));
  location.reload();
}

async function secondDocument() {
  const r = JSON.parse(sessionStorage.getItem('channel-first'));
  sessionStorage.removeItem('channel-first');
  const again = { parkedAfter: await call('test_channel_parked', {}) };
  again.left = await call(FETCH, { id: r.left });
  const elsewhere = await raw('test_channel_elsewhere', {}, 2);
  again.elsewhere = [];
  for (const m of elsewhere) again.elsewhere.push({ id: m.fetch, answer: await call(FETCH, { id: m.fetch }) });
  again.channel = await throughChannel([200000, 8]);
  await report('channel', { first: r, second: again });
}

if (sessionStorage.getItem('channel-first')) secondDocument(); else firstDocument();
