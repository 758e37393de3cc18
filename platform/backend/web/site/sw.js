// Keeps the site for offline visits and gives every response the cross-origin isolation headers
// the program's shared memory needs, so that any static web host will do.
"use strict";
const CACHE = "tessaly5-@VERSION@";
const SITE = ["./", "index.html", "tessaly.js", "tessaly5.js", "tessaly5.wasm", "tessaly5.worker.js",
              "audio-worklet.js", "synth-worker.js", "libfluidsynth.js", "manifest.webmanifest", "icon-192.png",
              "icon-512.png", "files.txt", "data.pack"];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(SITE.map((url) => new Request(url, { cache: "reload" })));  // not the HTTP cache's copies
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page and its workers get the headers; everything else is same-origin and needs none, so it is
// handed over untouched (the browser then streams it from the cache and keeps the compiled program).
function isolated(request, response) {
  if (request.destination !== "document" && request.destination !== "worker") return response;
  if (!response || response.status === 0 || response.type === "opaque") return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cached = await caches.match(event.request, { ignoreSearch: true });
    if (cached) return isolated(event.request, cached);
    try {
      return isolated(event.request, await fetch(event.request));
    } catch (e) {
      return new Response("offline", { status: 503 });
    }
  })());
});
