// Helpers of the test pages.
const shellAtStart = typeof window.__SHELL__;

async function outcome(promise) {
  try {
    return { ok: await promise };
  } catch (error) {
    return { error: typeof error === 'string' ? error : 'not a string: ' + String(error) };
  }
}

function call(cmd, args) {
  return outcome(window.__SHELL__.core.invoke(cmd, args));
}

function report(name, value) {
  return fetch('/report/' + name, { method: 'POST', body: JSON.stringify(value) });
}

// Waits until the driver releases `name`. A navigation that starts may abort
// this document's requests, so it asks again until the driver answers.
async function proceed(name) {
  for (;;) {
    try {
      const answer = await fetch('/proceed/' + name);
      if (answer.ok) return;
    } catch (e) {}
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

function log(text) {
  const el = document.getElementById('log');
  if (el) el.textContent += text + '\n';
}

function randomBase64(bytes) {
  const data = new Uint8Array(bytes);
  for (let at = 0; at < bytes; at += 65536) crypto.getRandomValues(data.subarray(at, at + 65536));
  let text = '';
  for (let at = 0; at < bytes; at += 0x8000) text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
  return btoa(text);
}
