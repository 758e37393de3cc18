// The web build in headless Chromium, driven like a child would: mouse, keys and touch.
//   node journey.mjs URL OUT X Y SILENT_URL SHORT_URL
// URL serves the site; OUT receives the screenshots (the canvas at scale 1) and the stored files;
// X Y is the screen point where the rooster (sheet 2, button 2) is dropped onto its place;
// SILENT_URL serves the same site without the music file, SHORT_URL one whose data.pack ends halfway.
// It plays the first-start journey, reloads, sticks with touch, listens to the mix and opens a second
// tab. Screens and files are compared with the Linux build's by the run script.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";

import { settle as settleOn, storedFiles as storedFilesOf } from "./book-page.mjs";

const [url, out, dropX, dropY, silentUrl, shortUrl] = process.argv.slice(2);
const X = Number(dropX), Y = Number(dropY);
const REST = [1016, 8];  // where the pointer covers no control
const failures = [];
let passed = 0;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch (e) {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (or set CHROMIUM)");
}

async function check(name, fn) {
  try {
    await fn();
    passed++;
    console.log(`ok   ${name}`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

const settle = (page) => settleOn((expression) => page.evaluate(expression));

async function screenshot(page, name) {
  const data = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
  writeFileSync(join(out, name), Buffer.from(data.split(",")[1], "base64"));
}

async function opened(page) {
  await page.waitForFunction(() => window.tessalyPage && tessalyPage.presented > 0, null, { timeout: 60000 });
  await settle(page);
}

const storedFiles = (page, folder) => storedFilesOf((expression) => page.evaluate(expression), folder);

const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
mkdirSync(out, { recursive: true });

try {
  // --- The first start with the mouse and keys, a reload, and the files it keeps.
  const plain = { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1, serviceWorkers: "block" };
  const mouseContext = await browser.newContext(plain);
  const page = await mouseContext.newPage();
  page.on("console", (m) => { if (m.type() === "error") console.log("page:", m.text()); });
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(url);
  await page.mouse.move(...REST);
  await opened(page);
  await screenshot(page, "web-opening.png");
  await page.keyboard.press("Enter");
  await settle(page);
  await screenshot(page, "web-playing.png");
  await page.mouse.click(245, 41);
  await settle(page);
  await page.mouse.click(45, 204);
  await settle(page);
  await screenshot(page, "web-help.png");
  await page.keyboard.press("Enter");
  await settle(page);
  await page.mouse.move(X, Y);
  await settle(page);
  await page.mouse.click(X, Y);
  await settle(page);
  await page.mouse.move(...REST);
  await settle(page);
  await screenshot(page, "web-stuck.png");

  // A window of the book's shape: the book reaches the corner where the full-screen button lies.
  await check("the full-screen button covers no sticker", async () => {
    const hit = await page.evaluate(() => {
      const e = document.elementFromPoint(20, 750);  // the bottom-left corner of sticker 10
      return e.id || e.tagName;
    });
    if (hit !== "screen") throw new Error(`${hit} is there`);
  });

  await check("a second tab sees the book open and does not write it", async () => {
    const second = await mouseContext.newPage();
    await second.goto(url);
    await second.waitForFunction(() => window.tessalyPage && tessalyPage.otherTab === true, null, { timeout: 20000 });
    const state = await second.evaluate(() => ({
      started: tessalyPage.started, shown: !document.getElementById("other-tab").hidden }));
    if (state.started || !state.shown) throw new Error(JSON.stringify(state));
    await second.close();
  });

  await storedFiles(page, join(out, "web-files"));
  await page.reload();
  await page.mouse.move(...REST);
  await opened(page);
  await page.keyboard.press("Enter");
  await settle(page);
  await page.mouse.click(245, 41);
  await page.mouse.move(...REST);
  await settle(page);
  await screenshot(page, "web-reloaded.png");
  await mouseContext.close();

  // --- The same stick with a finger: a tap on the sheet, a tap on the sticker (the help), a tap on
  // its OK; then, in a book whose help was seen, the rooster pressed, carried and lifted at its place.
  const touchContext = await browser.newContext({ ...plain, hasTouch: true });
  const tablet = await touchContext.newPage();
  await tablet.goto(url);
  await opened(tablet);
  const cdp = await touchContext.newCDPSession(tablet);
  const touch = async (type, x, y) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
  const tap = async (x, y) => {
    await touch("touchStart", x, y);
    await touch("touchEnd", x, y);
    await settle(tablet);
  };
  await tap(512, 563);
  await tap(245, 41);
  await tap(45, 204);
  await screenshot(tablet, "touch-help.png");
  await tap(512, 500);
  await tap(X, Y);
  await storedFiles(tablet, join(out, "touch-tap-files"));
  await tablet.evaluate(async () => {
    const db = await new Promise((resolve) => {
      const r = indexedDB.open("tessaly5", 1);
      r.onsuccess = () => resolve(r.result);
    });
    await new Promise((resolve) => {
      const tx = db.transaction("files", "readwrite");
      const store = tx.objectStore("files");
      store.delete("/game/save005/page00.sav");
      store.delete("/game/save005/page11.sav");
      tx.oncomplete = resolve;
    });
  });
  await tablet.reload();
  await opened(tablet);
  await tap(512, 563);
  await tap(245, 41);
  await touch("touchStart", 45, 204);
  for (let i = 1; i <= 10; ++i) await touch("touchMove", 45 + (X - 45) * i / 10, 204 + (Y - 204) * i / 10);
  await touch("touchEnd", X, Y);
  await settle(tablet);
  await storedFiles(tablet, join(out, "touch-drag-files"));
  await touchContext.close();

  // --- Sound: a click where no control is starts the audio (the browser's rule) and nothing else,
  // so what the worklet plays is the music. It must be heard for a second within a while.
  await check("audio: the mix starts with the music and is not silent", async () => {
    const listener = await browser.newContext(plain);
    const tab = await listener.newPage();
    await tab.goto(url);
    await opened(tab);
    await tab.mouse.click(...REST);
    let stats = null;
    for (let i = 0; i < 100; ++i) {
      await tab.waitForTimeout(200);
      stats = await tab.evaluate(() => tessalyPage.audioStats());
      if (stats && stats.loudFrames >= stats.sampleRate) break;
    }
    writeFileSync(join(out, "web-audio.json"), JSON.stringify(stats));
    await listener.close();
    if (!stats) throw new Error("no audio worklet");
    if (stats.loudFrames < stats.sampleRate) throw new Error(`only ${stats.loudFrames} loud frames of ${stats.frames}`);
  });

  // --- Without music the browser's audio path rests after a silence; a sound wakes it and is heard.
  await check("audio: a silence rests the audio path and a sound after it is heard", async () => {
    const listener = await browser.newContext(plain);
    await listener.addInitScript(() => {
      const Context = window.AudioContext;
      window.AudioContext = function (...a) { return (window.audioContext = new Context(...a)); };
    });
    const tab = await listener.newPage();
    await tab.goto(silentUrl);
    await opened(tab);
    await tab.keyboard.press("Enter");
    await settle(tab);
    await tab.waitForFunction(() => window.audioContext && audioContext.state === "suspended", null, { timeout: 10000 });
    await tab.mouse.click(245, 41);  // a sheet: its sound
    await tab.waitForFunction(async () => (await tessalyPage.audioStats()).loudFrames > 0, null, { timeout: 5000, polling: 100 });
    await listener.close();
  });

  // --- A download broken off: the files that came are read, the program tells of the first one
  // missing (its message box is its first frame) instead of waiting for it.
  await check("a data.pack that ends short: the program says a file is missing", async () => {
    const visitor = await browser.newContext(plain);
    const tab = await visitor.newPage();
    const lines = [];
    tab.on("console", (m) => lines.push(m.text()));
    await tab.goto(shortUrl);
    await tab.waitForFunction(() => window.tessalyPage && tessalyPage.presented > 0, null, { timeout: 30000 });
    await screenshot(tab, "short-pack.png");
    const state = await tab.evaluate(() => ({
      loading: !document.getElementById("loading").hidden, ended: tessalyPage.endedWith }));
    await visitor.close();
    if (state.loading || state.ended !== null || lines.some((l) => l.includes("no resources"))) {
      throw new Error(JSON.stringify({ state, lines: lines.slice(0, 5) }));
    }
  });

  // --- The book taken to the second tab: the first lets go of it and then says where it is.
  await check("the second tab takes the book over; the first then says it is open elsewhere", async () => {
    const both = await browser.newContext(plain);
    const first = await both.newPage();
    await first.goto(url);
    await opened(first);
    const second = await both.newPage();
    await second.goto(url);
    await second.waitForFunction(() => window.tessalyPage && tessalyPage.otherTab === true, null, { timeout: 20000 });
    await second.click("#take");
    await opened(second);
    await first.waitForFunction(() => window.tessalyPage && tessalyPage.otherTab === true && !tessalyPage.started,
                                null, { timeout: 30000 });
    await both.close();
  });

  // --- A browser that keeps nothing (private mode): the book runs in memory and says so once.
  await check("a refused storage is told once and the book still plays", async () => {
    const privateMode = await browser.newContext(plain);
    await privateMode.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", { value: { open() { throw new Error("refused"); } } });
    });
    const tab = await privateMode.newPage();
    await tab.goto(url);
    await opened(tab);
    await tab.keyboard.press("Enter");
    await settle(tab);
    const state = await tab.evaluate(() => ({
      told: tessalyPage.storageRefused, banners: document.querySelectorAll("#banner:not([hidden])").length,
      running: tessalyPage.endedWith === null }));
    await privateMode.close();
    if (!state.told || state.banners !== 1 || !state.running) throw new Error(JSON.stringify(state));
  });

  // --- Offline: after a first visit the service worker has the site; the book opens without a network.
  await check("the site opens offline after the first visit", async () => {
    const visitor = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 });
    const tab = await visitor.newPage();
    await tab.goto(url);
    await opened(tab);
    await tab.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active && registration.active.state === "activated");
    }, null, { timeout: 60000, polling: 250 });
    await visitor.setOffline(true);
    await tab.reload();
    await opened(tab);
    await visitor.close();
  });
} finally {
  await browser.close();
}

console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
