// Works offline after the first visit; http://127.0.0.1 counts as secure.
// Each visit looks for a new release at once, in the background: browsers
// look on their own only once the page has been quiet for a while.
export function registerWorker() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js').then((registration) => registration.update().catch(() => {}));
}
