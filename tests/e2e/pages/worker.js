// A worker that answers every navigation of its scope with a page of its own.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  if (event.request.mode !== 'navigate') return;
  const page = '<!DOCTYPE html><title>worker</title>the worker answered<script>'
    + 'fetch("/report/workerAnswered", { method: "POST", body: JSON.stringify({ shell: typeof window.__SHELL__ }) });'
    + '</' + 'script>';
  event.respondWith(new Response(page, { headers: { 'Content-Type': 'text/html' } }));
});
