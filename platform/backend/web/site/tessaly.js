// The page's side of the web backend: it shows the program's frames on the canvas, turns pointer,
// touch and key events into the program's input, keeps the book in IndexedDB, plays the mix through
// an AudioWorklet and makes sure only one tab has the book. It never waits for the program.
"use strict";

(function () {
  const W = 1024, H = 768;
  const BOOK_LOCK = "tessaly5-book";
  const DB_NAME = "tessaly5", STORE = "files";
  const INPUT = { move: 1, button: 2, key: 3, activate: 4, close: 5 };
  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const context = canvas.getContext("2d");
  const image = context.createImageData(W, H);

  const page = {
    presented: 0,       // frames copied to the canvas
    endedWith: null,    // the program's exit code once it ended
    storageRefused: false,
    started: false,
  };
  const served = new Set();  // file-system paths that come from the site, never stored

  function show(id, on) { $(id).hidden = !on; }

  // --- Layout: the canvas scaled to the tab, by whole numbers when that fills at least 90% of the fit.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(innerWidth * ratio / W, innerHeight * ratio / H);
    const whole = Math.floor(fit);
    const integer = whole >= 1 && whole / fit >= 0.9;
    const scale = (integer ? whole : fit) / ratio;
    const w = Math.round(W * scale), h = Math.round(H * scale);
    const left = Math.floor((innerWidth - w) / 2), top = Math.floor((innerHeight - h) / 2);
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
    canvas.classList.toggle("smooth", !integer);
    // The full-screen button (the window's bottom-left 28 pixels) shows where it covers no sticker: the
    // book's lowest left sticker lies 15 pixels from its left edge and 14 from its bottom. In a window
    // of the book's own shape the book fills that corner, and the button is not shown.
    const right = (28 - left) * W / w, above = (28 - (innerHeight - top - h)) * W / w;
    $("fullscreen").hidden = right > 15 && above > 14;
  }
  addEventListener("resize", layout);
  layout();

  // --- The screen: the backend marks what changed and says so; copied here at the next animation frame.
  let shared = 0, inputWords = 0, slots = 0, rgba = 0;
  page.attachScreen = function (address, inputOffset, slotCount, rgbaOffset) {
    shared = address;
    inputWords = (address + inputOffset) >> 2;
    slots = slotCount;
    rgba = address + rgbaOffset;
  };
  // Words of the shared block: 0 lock, 1 serial, 2-5 the changed rectangle, 6 frame asked, 7 input wake,
  // 8 input written, 9 input read.
  page.frameReady = () => requestAnimationFrame(frame);

  function frame() {
    const words = HEAP32, base = shared >> 2;
    if (Atomics.compareExchange(words, base, 0, 2) !== 0) {  // the program is writing: next frame
      requestAnimationFrame(frame);
      return;
    }
    Atomics.store(words, base + 6, 0);
    const x = words[base + 2], y = words[base + 3], w = words[base + 4], h = words[base + 5];
    const bytes = HEAPU8, data = image.data;
    for (let row = y; row < y + h; ++row) {
      const at = (row * W + x) * 4;
      data.set(bytes.subarray(rgba + at, rgba + at + w * 4), at);
    }
    words[base + 4] = 0;
    Atomics.store(words, base, 0);
    if (w <= 0) return;
    context.putImageData(image, 0, 0, x, y, w, h);
    if (page.presented++ === 0) show("loading", false);  // whatever the program shows first (a message box too)
    startSynthWorker();
  }

  page.showMain = function (shown, title) {
    if (shown && title) document.title = title;
    show("loading", false);
  };

  page.setCursor = function (pixels, width, height, hotX, hotY, visible) {
    if (!visible || !pixels) {
      canvas.style.cursor = "none";
      return;
    }
    const picture = document.createElement("canvas");
    picture.width = width;
    picture.height = height;
    const c = picture.getContext("2d");
    const out = c.createImageData(width, height);
    const words = new Uint32Array(HEAPU8.buffer, pixels, width * height).slice();
    for (let i = 0; i < width * height; ++i) {
      const p = words[i];
      out.data[i * 4] = (p >>> 16) & 255;
      out.data[i * 4 + 1] = (p >>> 8) & 255;
      out.data[i * 4 + 2] = p & 255;
      out.data[i * 4 + 3] = (p >>> 24) & 255;
    }
    c.putImageData(out, 0, 0);
    canvas.style.cursor = "url(" + picture.toDataURL() + ") " + hotX + " " + hotY + ", default";
  };

  page.ended = function (code) {
    page.endedWith = code;
    show("closed", true);
    updateAudio();
  };

  // --- Input: into the backend's ring; what does not fit waits for the next frame.
  const pending = [];
  function post(kind, a = 0, b = 0, c = 0, d = 0) {
    pending.push([kind, a, b, c, d]);
    flushInput();
  }
  function flushInput() {
    if (!shared || pending.length === 0) return;
    const words = HEAP32, base = shared >> 2;
    let write = Atomics.load(words, base + 8);
    const read = Atomics.load(words, base + 9);
    while (pending.length && ((write - read) | 0) < slots) {
      const event = pending.shift();
      const slot = inputWords + (((write % slots) + slots) % slots) * 5;
      for (let i = 0; i < 5; ++i) words[slot + i] = event[i];
      write = (write + 1) | 0;
      Atomics.store(words, base + 8, write);
    }
    Atomics.add(words, base + 7, 1);
    Atomics.notify(words, base + 7);
    if (pending.length) setTimeout(flushInput, 10);  // the ring is full: the program is busy
  }

  function screenPoint(event) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - r.left) * W / r.width);
    const y = Math.floor((event.clientY - r.top) * H / r.height);
    return [Math.min(W - 1, Math.max(0, x)), Math.min(H - 1, Math.max(0, y))];
  }

  // A finger peels, carries and sticks: a tap is a click; a press that moves is a click where it
  // started, then the moves, then a click where it lifts.
  const DRAG_PIXELS = 12;
  let touch = null;
  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    canvas.focus();
    startAudio();
    const [x, y] = screenPoint(e);
    canvas.setPointerCapture(e.pointerId);
    if (e.pointerType === "touch") {
      if (touch) return;  // one finger at a time
      touch = { id: e.pointerId, x, y, dragging: false };
      post(INPUT.move, x, y);
      post(INPUT.button, 0, 1, x, y);
      return;
    }
    post(INPUT.move, x, y);
    post(INPUT.button, e.button, 1, x, y);
  });
  canvas.addEventListener("pointermove", (e) => {
    const [x, y] = screenPoint(e);
    if (e.pointerType === "touch") {
      if (!touch || touch.id !== e.pointerId) return;
      if (!touch.dragging && Math.hypot(x - touch.x, y - touch.y) >= DRAG_PIXELS) {
        touch.dragging = true;
        post(INPUT.button, 0, 0, touch.x, touch.y);
      }
      if (touch.dragging) post(INPUT.move, x, y);
      return;
    }
    post(INPUT.move, x, y);
  });
  function pointerEnd(e) {
    const [x, y] = screenPoint(e);
    if (e.pointerType === "touch") {
      if (!touch || touch.id !== e.pointerId) return;
      if (touch.dragging) {
        post(INPUT.move, x, y);
        post(INPUT.button, 0, 1, x, y);
      }
      post(INPUT.button, 0, 0, x, y);
      touch = null;
      return;
    }
    post(INPUT.button, e.button, 0, x, y);
  }
  canvas.addEventListener("pointerup", pointerEnd);
  canvas.addEventListener("pointercancel", pointerEnd);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  const KEYS = {
    Enter: 13, NumpadEnter: 13, Space: 32, Escape: 27, PageUp: 33, PageDown: 34, End: 35, Home: 36,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46, Tab: 9, Backspace: 8,
    ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18, F4: 115,
  };
  function virtualKey(e) {
    if (/^Key[A-Z]$/.test(e.code)) return e.code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(e.code)) return e.code.charCodeAt(5);
    return KEYS[e.code] || 0;
  }
  function key(e, down) {
    const vk = virtualKey(e);
    if (!vk || (e.ctrlKey && vk !== 17) || e.metaKey) return;  // the browser's own shortcuts stay its own
    e.preventDefault();
    if (down) startAudio();
    post(INPUT.key, vk, down ? 1 : 0);
  }
  addEventListener("keydown", (e) => key(e, true));
  addEventListener("keyup", (e) => key(e, false));

  // Activation follows the tab: hidden or without focus, the program is not the active one.
  let active = null;
  function activation() {
    const now = !document.hidden && document.hasFocus();
    if (now === active) return;
    if (active !== null || !now) post(INPUT.activate, now ? 1 : 0);
    active = now;
    updateAudio();  // inactive, the program is silent: the browser's audio path rests too
  }
  document.addEventListener("visibilitychange", activation);
  addEventListener("focus", activation);
  addEventListener("blur", activation);

  // In full screen Escape stays the book's (it closes a card, answers No) where the browser lets the
  // page keep it; the browser then leaves full screen when Escape is held.
  $("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen()
      .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(["Escape"]))
      .catch(() => {});
    canvas.focus();
  });

  // --- Sound: the backend renders into a ring; the worklet plays it. The browser's audio path runs
  // from the first gesture on, while the tab is active and the program's sound is not at rest. Its
  // buffers are the large ones of "playback": the browser then wakes a few times less often.
  let audio = null, mixNode = null, audioStarted = false, audioQuiet = false;
  page.audioRate = function () {
    try {
      if (!audio) audio = new AudioContext({ latencyHint: "playback" });
      return audio.sampleRate | 0;
    } catch (e) {
      return 0;
    }
  };
  page.audioQuiet = function (quiet) {
    audioQuiet = quiet !== 0;
    updateAudio();
  };
  function updateAudio() {
    if (!audio) return;
    if (audioStarted && active !== false && !audioQuiet && page.endedWith === null) audio.resume();
    else audio.suspend();
  }
  page.attachAudio = function (ring, capacity) {
    audio.audioWorklet.addModule("audio-worklet.js").then(() => {
      mixNode = new AudioWorkletNode(audio, "tessaly-mix", {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: { memory: wasmMemory.buffer, ring, capacity },
      });
      mixNode.connect(audio.destination);
    }).catch((e) => console.error("tessaly: no audio worklet:", e));
  };
  function startAudio() {
    audioStarted = true;
    updateAudio();
  }
  // Test hook: what the worklet played so far (frames, loud frames, the first loud frame).
  page.audioStats = function () {
    if (!mixNode) return Promise.resolve(null);
    return new Promise((resolve) => {
      mixNode.port.onmessage = (e) => resolve(e.data);
      mixNode.port.postMessage("stats");
    });
  };

  // --- MIDI: the outputs the browser offers, asked for once before the program starts.
  let midiOutputs = [];
  page.midiOutputs = () => midiOutputs;
  page.midiSend = function (index, a, b, c, length, delayMs) {
    const output = midiOutputs[index];
    if (!output) return;
    try {
      output.send(length === 2 ? [a, b] : [a, b, c], delayMs > 0 ? performance.now() + delayMs : undefined);
    } catch (e) {
      // a device unplugged meanwhile: its messages are lost, as on the desktop
    }
  };
  page.midiClear = function (index) {
    const output = midiOutputs[index];
    if (output && output.clear) output.clear();
  };
  // Only where the site may already use MIDI (the browser's site settings): a child gets no prompt.
  async function askForMidi() {
    if (!navigator.requestMIDIAccess) return;
    try {
      const state = await navigator.permissions.query({ name: "midi" });
      if (state.state !== "granted") return;
      const access = await Promise.race([
        navigator.requestMIDIAccess(),
        new Promise((resolve) => setTimeout(resolve, 1500, null))]);
      if (access) midiOutputs = Array.from(access.outputs.values());
    } catch (e) {
      midiOutputs = [];
    }
  }

  // --- The built-in synthesizer: FluidSynth in a worker of its own, called through shared memory.
  // The worker starts once the first frame is shown (so that it leaves the start alone); the music
  // waits for it after the first gesture.
  let synth = null, synthRequests = 0;
  page.startSynth = function (rpc) {
    if (!window.Worker) return 0;
    synthRequests = rpc;
    if (page.presented > 0) startSynthWorker();
    return 1;
  };
  function startSynthWorker() {
    if (synth || !synthRequests) return;
    synth = new Worker("synth-worker.js");
    synth.postMessage({ memory: wasmMemory.buffer, rpc: synthRequests });
  }

  // --- Printing: the backend hands over a finished PDF.
  let printFrame = null;
  page.deliverPdf = function (what, name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/pdf" }));
    if (what === 0) {
      const a = document.createElement("a");
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
    } else {
      // One hidden frame at a time; the keys stay with the book once the browser's print closes.
      if (printFrame) printFrame.remove();
      const frame = printFrame = document.createElement("iframe");
      frame.style.cssText = "position:absolute;width:0;height:0;border:0";
      frame.src = url;
      frame.onload = () => {
        try {
          frame.contentWindow.print();
        } catch (e) {
          window.open(url);
        }
        canvas.focus();
      };
      document.body.appendChild(frame);
    }
    page.lastPdf = { what, name, size: bytes.length };
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return true;
  };

  // --- The book: every file the program writes is stored before its write call returns.
  let db = null, handedOver = false, storing = 0;
  function openDb() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open(DB_NAME, 1);
      } catch (e) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
  }
  function tellRefused() {
    if (page.storageRefused) return;
    page.storageRefused = true;
    $("banner").textContent = "This browser does not keep the sticker book: what is stuck now is gone when the page closes.";
    show("banner", true);
  }
  page.keepFile = function (path, answerAddress) {
    const answer = (value) => {
      Atomics.store(HEAP32, answerAddress >> 2, value);
      Atomics.notify(HEAP32, answerAddress >> 2);
    };
    if (!path.startsWith("/game/") || served.has(path) || handedOver) return answer(1);
    if (!db) {
      tellRefused();
      return answer(2);
    }
    let data = null;
    try {
      data = FS.readFile(path);
    } catch (e) {
      data = null;  // gone: renamed or deleted
    }
    try {
      const tx = db.transaction(STORE, "readwrite", { durability: "strict" });
      if (data) tx.objectStore(STORE).put(data, path);
      else tx.objectStore(STORE).delete(path);
      storing++;
      tx.oncomplete = () => { storing--; answer(1); };
      tx.onerror = tx.onabort = () => { storing--; tellRefused(); answer(2); };
    } catch (e) {
      tellRefused();
      answer(2);
    }
  };
  function storedFiles() {
    return new Promise((resolve) => {
      const files = [];
      const cursor = db.transaction(STORE).objectStore(STORE).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return resolve(files);
        files.push([c.key, c.value]);
        c.continue();
      };
      cursor.onerror = () => resolve(files);
    });
  }
  // Test hook: a stored file's bytes (null when not stored).
  page.readStored = function (path) {
    return new Promise((resolve) => {
      const request = db.transaction(STORE).objectStore(STORE).get(path);
      request.onsuccess = () => resolve(request.result || null);
      request.onerror = () => resolve(null);
    });
  };

  function writeFile(path, data) {
    const dir = path.substring(0, path.lastIndexOf("/"));
    if (dir) FS.mkdirTree(dir);
    FS.writeFile(path, data);
  }

  // The site's read-only files (the data, the music, the resources, the SoundFont, the font): one
  // request for data.pack, streamed into a block of the program's memory as it arrives (files.txt
  // says where each file lies). The program reads them from there while the rest is still coming;
  // the files marked "fs" are also put into the file system (without a copy) for the libraries that
  // open them by name.
  const pack = {
    index: null, files: [], chunks: [], failed: false, ended: false,
    target: 0, size: 0, arrivedWord: 0, copied: 0, inFileSystem: 0,
  };
  let site = null;
  function fetchSite() {
    if (!site) site = Promise.all([
      fetch("files.txt").then((r) => {
        if (!r.ok) throw new Error("files.txt: " + r.status);
        return r.text();
      }).then(readIndex),
      fetch("data.pack").then((r) => {
        if (!r.ok) throw new Error("data.pack: " + r.status);
        streamPack(r.body.getReader());
      })]);
    return site;
  }
  function readIndex(text) {
    pack.index = text;
    for (const line of text.split("\n")) {
      const [offset, size, path, where] = line.split(" ");
      if (!path) continue;
      pack.files.push({ offset: Number(offset), size: Number(size), path, fs: where === "fs" });
      served.add(path);
    }
  }
  async function streamPack(reader) {
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (!pack.target) {
          pack.chunks.push(value);
          continue;
        }
        copyIn(value);
        tellArrived();
      }
    } catch (e) {
      console.error("tessaly: data.pack broke off:", e);
      pack.failed = true;
    }
    pack.ended = true;
    tellArrived();
  }
  // Into the block, never beyond it; the files marked "fs" go into the file system once whole.
  function copyIn(chunk) {
    const part = chunk.subarray(0, Math.max(0, pack.size - pack.copied));
    HEAPU8.set(part, pack.target + pack.copied);
    pack.copied += part.length;
    for (; pack.inFileSystem < pack.files.length; ++pack.inFileSystem) {
      const f = pack.files[pack.inFileSystem];
      if (f.offset + f.size > pack.copied) break;
      if (!f.fs) continue;
      const dir = f.path.substring(0, f.path.lastIndexOf("/"));
      if (dir) FS.mkdirTree(dir);
      FS.writeFile(f.path, HEAPU8.subarray(pack.target + f.offset, pack.target + f.offset + f.size), { canOwn: true });
      FS.chmod(f.path, 0o444);
    }
  }
  // The bytes there so far; -1 - that count when no more come (the stream broke off or ended short).
  function tellArrived() {
    if (!pack.arrivedWord) return;
    const short = pack.failed || (pack.ended && pack.copied < pack.size);
    Atomics.store(HEAP32, pack.arrivedWord >> 2, short ? -1 - pack.copied : pack.copied);
    Atomics.notify(HEAP32, pack.arrivedWord >> 2);
  }
  // The program's side (WebPack.cpp): the index, then the block to fill, its size and the word
  // that counts the bytes there.
  page.packIndex = () => pack.index || "";
  page.attachPack = function (target, size, arrivedWord) {
    pack.target = target;
    pack.size = size;
    pack.arrivedWord = arrivedWord;
    for (const chunk of pack.chunks) copyIn(chunk);
    pack.chunks = [];
    tellArrived();
  };
  // The folders of the site's files, for the program's questions about them.
  function makeFolders() {
    const folders = new Set(pack.files.map((f) => f.path.substring(0, f.path.lastIndexOf("/"))));
    for (const dir of folders) if (dir) FS.mkdirTree(dir);
  }

  async function start() {
    page.started = true;
    db = await openDb();
    await Promise.all([fetchSite(), askForMidi()]);
    makeFolders();
    if (db) for (const [path, data] of await storedFiles()) if (!served.has(path)) writeFile(path, data);
    FS.chdir("/game");
    Module.removeRunDependency("tessaly-files");
    keepOffline();
  }

  // --- One tab has the book. Another one says so and can take it over: the first one stops storing,
  // lets go of the book and reloads, to find the book open elsewhere.
  const channel = "BroadcastChannel" in window ? new BroadcastChannel("tessaly5") : null;
  let release = null;
  function holdBook(lock) {
    if (!lock) return false;
    start().catch(failed);
    return new Promise((resolve) => { release = resolve; });
  }
  if (channel) channel.onmessage = (e) => {
    if (e.data !== "take" || !release) return;
    handedOver = true;
    const letGo = () => {
      if (storing > 0) return setTimeout(letGo, 20);
      release();
      location.reload();
    };
    letGo();
  };
  $("take").addEventListener("click", () => {
    show("other-tab", false);
    show("loading", true);
    navigator.locks.request(BOOK_LOCK, holdBook);
    if (channel) channel.postMessage("take");
  });

  function failed(error) {
    show("loading", false);
    $("failed").textContent = "The sticker book cannot open here: " + error;
    show("failed", true);
  }

  window.Module = {
    tessalyPage: page,
    canvas,
    preRun: [() => {
      Module.addRunDependency("tessaly-files");
      navigator.locks.request(BOOK_LOCK, { ifAvailable: true }, (lock) => {
        if (lock) return holdBook(lock);
        show("loading", false);
        show("other-tab", true);
        page.otherTab = true;
        return undefined;
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  window.tessalyPage = page;

  // Offline after the first visit; the service worker also gives a plain static host the headers
  // (then the page reloads once, under the worker). Registered once the data is here, so that the
  // worker's copy comes from the browser's cache instead of a second download.
  function keepOffline() {
    if (!("serviceWorker" in navigator)) return;
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
  if (window.crossOriginIsolated) {
    sessionStorage.removeItem("tessaly5-isolating");
    fetchSite().catch(() => {});  // early; start() reports a failure
    const script = document.createElement("script");
    script.src = "tessaly5.js";
    script.onerror = () => failed("the program did not load.");
    document.body.appendChild(script);
  } else if ("serviceWorker" in navigator && !sessionStorage.getItem("tessaly5-isolating")) {
    sessionStorage.setItem("tessaly5-isolating", "1");
    navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready)
      .then(() => location.reload()).catch((e) => failed(e));
  } else {
    failed("the page is not served cross-origin isolated (see the README).");
  }
})();
