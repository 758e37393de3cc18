// A whole game in a real Chromium window on an X display, played as a child would, beside the robot.
//   node whole-game.mjs PASS URL CDP_PORT OUT ROBOT DATA005
// PASS is "mouse" (the X pointer and keyboard through xdotool) or "touch" (a finger through the
// DevTools protocol's touch input). The same moves are written as robot scripts, one per run of the
// program (a reload or a move to another tab ends a run), and played by tessaly5-robot in OUT/robot/.
// The canvas after each named move, and the book after each run, must be the robot's; the printed
// pages and the X screen along the way are kept in OUT/ to be looked at.
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { settle as settleOn, storedFiles as storedFilesOf } from "./book-page.mjs";

const [pass, url, cdpPort, out, robot, data005] = process.argv.slice(2);
const REST = [1016, 8];  // where the pointer covers no control
const failures = [];
let passed = 0;

function check(name, ok, detail = "") {
  if (ok) passed++;
  else failures.push(name);
  console.log(`${ok ? "ok  " : "FAIL"} ${pass}: ${name}${detail ? ` (${detail})` : ""}`);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const xdotool = (...args) => execFileSync("xdotool", args.map(String));

// --- The DevTools protocol, on one tab at a time.
async function attach(match) {
  let target = null;
  for (let i = 0; i < 100 && !target; ++i) {
    const list = await (await fetch(`http://127.0.0.1:${cdpPort}/json/list`)).json();
    target = list.find((t) => t.type === "page" && match(t));
    if (!target) await sleep(100);
  }
  if (!target) throw new Error("no such tab");
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  let id = 0;
  const waiting = new Map();
  ws.onmessage = (m) => {
    const message = JSON.parse(m.data);
    if (!message.id || !waiting.has(message.id)) return;
    const [resolve, reject] = waiting.get(message.id);
    waiting.delete(message.id);
    if (message.error) reject(new Error(message.error.message));
    else resolve(message.result);
  };
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    waiting.set(++id, [resolve, reject]);
    ws.send(JSON.stringify({ id, method, params }));
  });
  return {
    id: target.id,
    send,
    async evaluate(expression) {
      const r = await send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
      if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
      return r.result.value;
    },
    close: () => ws.close(),
  };
}
let tab = null;
const evaluate = (expression) => tab.evaluate(expression);

async function waitFor(expression, what, seconds = 60) {
  for (let i = 0; i < seconds * 10; ++i) {
    try {
      if (await evaluate(expression)) return true;
    } catch (e) {
      // the page is loading
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The program is settled when no new frame reached the canvas for a while.
const settle = () => settleOn(evaluate);

async function opened() {
  await waitFor("!window.wholeGameLeft && window.tessalyPage && tessalyPage.presented > 0", "the opening screen");
  origin = null;
  await settle();
}

// --- Where a canvas point lies on the X screen: the canvas's place in the tab, and the tab's on the
// screen, measured once per layout from a pointer event (its screen and client coordinates).
let origin = null;
async function screenPoint(x, y) {
  const r = await evaluate(`(() => { const r = document.getElementById("screen").getBoundingClientRect();
    return [r.left, r.top, r.width, r.height, screenX, screenY, outerWidth - innerWidth, outerHeight - innerHeight]; })()`);
  if (!origin) {
    await evaluate(`addEventListener("pointermove", (e) => { window.wholeGameOrigin = [e.screenX - e.clientX, e.screenY - e.clientY]; }, true); window.wholeGameOrigin = null`);
    const guess = [r[4] + r[6] / 2, r[5] + r[7]];
    xdotool("mousemove", Math.round(guess[0] + r[0] + r[2] / 2), Math.round(guess[1] + r[1] + r[3] / 2));
    xdotool("mousemove_relative", "--", 1, 1);
    await waitFor("window.wholeGameOrigin", "a pointer event", 5);
    origin = await evaluate("window.wholeGameOrigin");
  }
  return [Math.round(origin[0] + r[0] + (x + 0.5) * r[2] / 1024), Math.round(origin[1] + r[1] + (y + 0.5) * r[3] / 768)];
}
async function clientPoint(x, y) {
  const r = await evaluate(`(() => { const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()`);
  return [r[0] + (x + 0.5) * r[2] / 1024, r[1] + (y + 0.5) * r[3] / 768];
}
async function elementCentre(selector) {
  if (!origin) await screenPoint(...REST);
  const r = await evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  return [Math.round(origin[0] + r[0]), Math.round(origin[1] + r[1])];
}
// Before the tab loads anew: the next opened() waits for the new page.
const leaving = () => evaluate("window.wholeGameLeft = true");

// --- Input as the child gives it.
const X_KEYS = { enter: "Return", space: "space", escape: "Escape", pageup: "Prior", pagedown: "Next", up: "Up", down: "Down" };
const input = {
  async move(x, y) {
    if (pass !== "mouse") return;
    xdotool("mousemove", ...(await screenPoint(x, y)));
  },
  async click(x, y, right) {
    if (pass === "mouse") {
      xdotool("mousemove", ...(await screenPoint(x, y)));
      await sleep(50);
      xdotool("click", right ? 3 : 1);
    } else {
      const [cx, cy] = await clientPoint(x, y);
      await touch("touchStart", cx, cy);
      await sleep(60);
      await touch("touchEnd", cx, cy);
    }
  },
  async drag(x0, y0, x1, y1) {
    if (pass === "mouse") {
      xdotool("mousemove", ...(await screenPoint(x0, y0)));
      xdotool("mousedown", 1);
      for (let i = 1; i <= 10; ++i) {
        xdotool("mousemove", ...(await screenPoint(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10)));
        await sleep(30);
      }
      xdotool("mouseup", 1);
    } else {
      const [a, b] = await clientPoint(x0, y0);
      await touch("touchStart", a, b);
      for (let i = 1; i <= 10; ++i) {
        const [cx, cy] = await clientPoint(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
        await touch("touchMove", cx, cy);
        await sleep(30);
      }
      const [c, d] = await clientPoint(x1, y1);
      await touch("touchEnd", c, d);
    }
  },
  async key(name) {
    xdotool("key", X_KEYS[name] || name);
  },
};
async function touch(type, x, y) {
  await tab.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
}

// --- The moves: each has its robot lines and its browser action.
const steps = [];
const robotLine = (...lines) => steps.push({ robot: lines });
const web = (fn) => steps.push({ robot: [], web: fn });
const click = (x, y, right = false) => steps.push({
  robot: [`click ${Math.round(x)} ${Math.round(y)}${right ? " right" : ""}`, "settle"],
  web: async () => { await input.click(Math.round(x), Math.round(y), right); await settle(); } });
const move = (x, y) => steps.push({
  robot: [`move ${Math.round(x)} ${Math.round(y)}`, "settle"], web: async () => { await input.move(Math.round(x), Math.round(y)); await settle(); } });
const key = (name) => steps.push({ robot: [`key ${name}`, "settle"], web: async () => { await input.key(name); await settle(); } });
// A press that moves: the mouse presses, carries and lifts; a finger's press-move-lift is, for the
// program, a click where it starts, the moves and a click where it lifts.
function drag(x0, y0, x1, y1) {
  const path = [];
  for (let i = 1; i <= 10; ++i) path.push(`move ${Math.round(x0 + (x1 - x0) * i / 10)} ${Math.round(y0 + (y1 - y0) * i / 10)}`);
  const robot = pass === "mouse"
    ? [`move ${Math.round(x0)} ${Math.round(y0)}`, "press", ...path, "release", "settle"]
    : [`click ${Math.round(x0)} ${Math.round(y0)}`, ...path, `click ${Math.round(x1)} ${Math.round(y1)}`, "settle"];
  steps.push({ robot, web: async () => { await input.drag(...[x0, y0, x1, y1].map(Math.round)); await settle(); } });
}
// A screen compared with the robot's, with the pointer at rest first where there is a pointer.
const shots = [];
function shot(name, { rest = true, compare = true } = {}) {
  if (rest && pass === "mouse") move(...REST);
  if (compare) shots.push(name);
  steps.push({
    robot: compare ? ["settle", `screenshot ${join(out, "robot", name + ".png")}`] : [],
    web: async () => {
      const data = await evaluate(`document.getElementById("screen").toDataURL("image/png")`);
      writeFileSync(join(out, "web", name + ".png"), Buffer.from(data.split(",")[1], "base64"));
    } });
}
const xshot = (name) => web(async () => execFileSync("import", ["-window", "root", join(out, "x", name + ".png")]));
// The end of one run of the program: the robot's book is kept, the browser's compared with it.
let runs = 0;
function endRun(action) {
  const run = ++runs;
  steps.push({ end: run, web: async () => {
    await storedFiles(join(out, "web", `book-${run}`));
    await action();
  } });
}

// --- The book: the stickers that have a place, by sheet and button, and where they are dropped.
const STICKERS = [  // sheet, button, page index, place
  [2, 2, 0, 428, 187], [2, 6, 0, 525, 310], [2, 8, 0, 206, 251], [2, 14, 1, 292, 20], [2, 23, 0, 90, 137],
  [3, 10, 0, 730, 172], [3, 16, 1, 48, 177], [3, 21, 1, 163, 109], [3, 25, 0, 712, 302],
  [4, 17, 1, 677, 370], [4, 21, 1, 368, 380], [4, 22, 1, 433, 183], [4, 27, 1, 572, 454]];
function button(b) {  // the centre of sticker button b
  if (b <= 9) return [45, 139 + 65 * (b - 1)];
  if (b <= 14) return [45 + 65 * (b - 10), 724];
  if (b <= 19) return [719 + 65 * (b - 15), 724];
  return [979, 659 - 65 * (b - 20)];
}
const sheet = (s) => [s <= 4 ? 180 + 65 * (s - 1) : 649 + 65 * (s - 5), 41];
function dropPoint(s, b, dx = 0, dy = 0) {  // where the pointer puts the sticker's corner at its place
  const [, , , px, py] = STICKERS.find(([ss, bb]) => ss === s && bb === b);
  const name = `s${String(s).padStart(2, "0")}${String(b).padStart(2, "0")}.dat`;
  const [w, h] = execFileSync("python3", [join(import.meta.dirname, "../e2e/pictures.py"), "size", join(data005, name)])
    .toString().trim().split(" ").map(Number);
  return [90 + px + Math.floor(w / 2) + dx, 90 + py + Math.floor(h / 2) + dy];
}
// Peeled with a click (a tap) and stuck with another; or pressed, carried and lifted.
function peelAndStick(s, b, { dx = 0, dy = 0, carried = false } = {}) {
  const [bx, by] = button(b);
  const [x, y] = dropPoint(s, b, dx, dy);
  if (carried) return drag(bx, by, x, y);
  click(bx, by);
  move(x, y);
  click(x, y);
}
const PLAY = [512, 563], OK = [510, 522], YES = [433, 515], NO = [591, 515], BYE = [512, 720];
const QUIT = [77, 45], PRINT = [917, 45], CLEAR = [512, 28], ABOUT = [983, 45], PREVIOUS = [382, 724], NEXT = [641, 724];

const storedFiles = (folder) => storedFilesOf(evaluate, folder);

// Music: what the worklet played so far; heard when loud frames keep coming.
const audio = () => evaluate("tessalyPage.audioStats()");
async function loudFramesIn(ms) {
  const before = await audio();
  await sleep(ms);
  const after = await audio();
  return before && after ? after.loudFrames - before.loudFrames : 0;
}

function newestFile(folder, ending) {
  if (!existsSync(folder)) return null;
  const names = readdirSync(folder).filter((n) => n.endsWith(ending)).sort();
  return names.length ? join(folder, names[names.length - 1]) : null;
}
// A printed page, looked at: its text and its picture at 50 dpi.
function lookAtPdf(file, name) {
  const info = execFileSync("pdfinfo", [file]).toString();
  writeFileSync(join(out, "pdf", name + ".txt"), info + execFileSync("pdftotext", [file, "-"]).toString());
  execFileSync("pdftoppm", ["-r", "50", "-png", "-singlefile", file, join(out, "pdf", name)]);
  return info;
}

// ================================ the game ================================
const home = join(out, "home");
const tabs = {};
if (pass === "mouse") {
  // --- First run: the opening screen, every sheet, the card on how to stick, about, misses and snaps.
  shot("opening");
  xshot("opening");
  click(...PLAY);
  shot("playing");
  for (let s = 1; s <= 8; ++s) {
    click(...sheet(s));
    shot(`sheet-${s}`);
  }
  click(...sheet(2));
  click(...button(2));
  shot("help", { rest: false });
  click(...OK);
  move(...dropPoint(2, 2));
  shot("carried", { rest: false });
  click(...dropPoint(2, 2));
  shot("stuck");
  click(...ABOUT);
  shot("about", { rest: false });
  click(...OK);
  // Dropped far from its place: it goes back. Exactly 20 px off: no. 15 px off: it snaps on.
  click(...button(6));
  move(700, 600);
  click(700, 600);
  shot("missed");
  click(...button(8));
  move(...dropPoint(2, 8, 20, 0));
  click(...dropPoint(2, 8, 20, 0));
  shot("off-by-20");
  peelAndStick(2, 8, { dx: -15, dy: 12 });
  shot("snapped");
  // The right button puts a sticker back; pressing on a sticker and carrying it is the desktop's too.
  click(...button(6));
  move(400, 400);
  click(400, 400, true);
  shot("put-back");
  peelAndStick(2, 6, { carried: true });
  shot("pressed-and-carried");
  peelAndStick(2, 6);
  peelAndStick(2, 23);
  shot("sheet-2-done");
  // The tab hidden: the program is inactive and silent; shown again, the music comes back.
  web(async () => {
    check("music plays on the playing screen", (await loudFramesIn(2000)) > 44100);
    input.key("ctrl+t");
    await sleep(1500);
    const hidden = await evaluate("[document.hidden, document.hasFocus()]");
    check("another tab in front hides the book", hidden[0] === true, JSON.stringify(hidden));
    check("hidden, the book is silent", (await loudFramesIn(2000)) === 0);
    xshot("tab-hidden");
    input.key("ctrl+w");
    await sleep(1500);
    check("shown again, the music comes back", (await loudFramesIn(4000)) > 44100);
  });
  robotLine("deactivate", "settle", "activate", "settle");
  // Another program's window takes the focus (the window manager gives it) and closes again.
  if (process.env.WHOLE_GAME_WM === "openbox") {
    web(async () => {
      const other = spawn("xmessage", ["-geometry", "300x80+60+60", "another program"], { stdio: "ignore" });
      await sleep(1500);
      const state = await evaluate("[document.hidden, document.hasFocus()]");
      check("another program's window takes the focus: the book is silent", state[1] === false && (await loudFramesIn(2000)) === 0,
            JSON.stringify(state));
      other.kill();
      await sleep(1500);
      check("and back: the music comes back", (await loudFramesIn(4000)) > 44100);
    });
    robotLine("deactivate", "settle", "activate", "settle");
  }
  // Full screen from the page's button: a sticker stuck there, then back.
  web(async () => {
    xdotool("mousemove", ...(await elementCentre("#fullscreen")));
    xdotool("click", 1);
    await sleep(1000);
    execFileSync("import", ["-window", "root", join(out, "x", "full-screen-entered.png")]);
    await sleep(4000);  // the browser's note on how to leave full screen has gone
    origin = null;
    // (without a window manager the browser keeps a pixel of its border)
    const state = await evaluate("[!!document.fullscreenElement, innerWidth, innerHeight, screen.width, screen.height]");
    check("full screen", state[0] && state[1] >= state[3] - 2 && state[2] >= state[4] - 2, JSON.stringify(state));
    await settle();
  });
  click(...sheet(3));
  peelAndStick(3, 10);
  shot("full-screen");
  xshot("full-screen");
  // Escape there is the book's: it answers No (the browser leaves full screen when it is held).
  key("c");
  key("escape");
  shot("full-screen-kept");
  web(async () => check("Escape answered the book in full screen", await evaluate("!!document.fullscreenElement")));
  web(async () => {
    xdotool("mousemove", ...(await elementCentre("#fullscreen")));
    xdotool("click", 1);
    await sleep(1500);
    origin = null;
    check("full screen left", !(await evaluate("!!document.fullscreenElement")));
  });
  // The keys: the other page and back.
  key("pagedown");
  shot("page-12");
  key("pageup");
  key("down");
  key("up");
  peelAndStick(3, 25);
  shot("page-11-done");
  // Print: "Save as PDF" on A4 (the robot has only that printer), then the browser's print.
  key("p");
  shot("print-dialog", { rest: false, compare: false });
  xshot("print-dialog");
  steps.push({ robot: ["click 411 291", "settle"], web: async () => { await input.click(411, 310); await settle(); } });
  click(574, 291);
  click(610, 512);
  shot("pdf-saved-box", { rest: false, compare: false });
  key("enter");
  web(async () => {
    const mine = newestFile(join(home, "Downloads"), ".pdf");
    const desktop = newestFile(join(out, "robot", "Tessaly 5"), ".pdf");
    check("Save as PDF downloads the page", !!mine && mine.endsWith("Tessaly5-page-1.pdf"), mine || "nothing downloaded");
    if (!mine || !desktop) return;
    const info = lookAtPdf(mine, "web-save-as-pdf");
    lookAtPdf(desktop, "desktop-save-as-pdf");
    check("the PDF is one landscape A4 page", /Pages:\s+1\b/.test(info) && /Page size:\s+84[12][.\d]* x 595/.test(info), info.match(/Page size:.*/)?.[0]);
    let differ = "";
    try {
      execFileSync("compare", ["-metric", "AE", join(out, "pdf", "web-save-as-pdf.png"), join(out, "pdf", "desktop-save-as-pdf.png"),
                               join(out, "pdf", "diff.png")], { stdio: "pipe" });
      differ = "0";
    } catch (e) {
      differ = e.stderr.toString().trim();
    }
    // The same picture; poppler draws its edges a little differently (the desktop's page is a
    // transparency group and its image lies 0.08 pt higher), so the renders are kept to be looked at.
    execFileSync("pdfimages", ["-png", mine, join(out, "pdf", "web-image")]);
    execFileSync("pdfimages", ["-png", desktop, join(out, "pdf", "desktop-image")]);
    let imageDiffer = "";
    try {
      execFileSync("compare", ["-metric", "AE", join(out, "pdf", "web-image-000.png"), join(out, "pdf", "desktop-image-000.png"), "null:"],
                   { stdio: "pipe" });
      imageDiffer = "0";
    } catch (e) {
      imageDiffer = e.stderr.toString().trim();
    }
    check("the PDF's picture is the desktop's, pixel for pixel", imageDiffer === "0",
          `${imageDiffer} differ; rendered at 50 dpi ${differ} differ`);
  });
  steps.push({ robot: ["key p", "settle", "key escape", "settle"], web: async () => {
    await input.key("p");
    await settle();
    await input.key("enter");  // "Print with the browser", the first printer
    await sleep(3000);
    execFileSync("import", ["-window", "root", join(out, "x", "browser-print.png")]);
    input.key("Return");  // the browser's own print: Save
    try {
      const dialog = xdotool("search", "--sync", "--onlyvisible", "--name", "Save File").toString().trim().split("\n")[0];
      await sleep(1000);
      execFileSync("import", ["-window", "root", join(out, "x", "browser-print-save.png")]);
      // Its Save button, bottom right (the dialog ignores a synthetic Return).
      const geometry = execFileSync("xwininfo", ["-id", dialog]).toString();
      const [x, y, w, h] = ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"]
        .map((k) => Number(geometry.match(new RegExp(`${k}:\\s+(\\d+)`))[1]));
      xdotool("mousemove", x + w - 48, y + h - 24);
      xdotool("click", 1);
    } catch (e) {
      check("the browser's print offers to save its page", false, e.message);
    }
    let printed = null;
    for (let i = 0; i < 50 && !printed; ++i) {
      printed = readdirSync(join(home, "Downloads")).find((n) => n.endsWith(".pdf") && !n.startsWith("Tessaly5-page"));
      await sleep(200);
    }
    check("the browser prints the page", !!printed);
    if (printed) {
      const info = lookAtPdf(join(home, "Downloads", printed), "browser-print");
      const [w, h] = (info.match(/Page size:\s+([\d.]+) x ([\d.]+)/) || []).slice(1).map(Number);
      check("the browser's print is one landscape page", /Pages:\s+1\b/.test(info) && w > h, info.match(/Page size:.*/)?.[0]);
    }
    const state = await evaluate("[document.activeElement && document.activeElement.id, document.querySelectorAll('iframe').length]");
    check("after the browser's print the keys are the book's, one print frame", state[0] === "screen" && state[1] === 1, JSON.stringify(state));
    await settle();
  } });
  // Reload in the middle of the game, with a sticker in hand: it is on no page.
  click(...sheet(1));
  click(...button(1));
  move(500, 400);
  endRun(async () => {
    await leaving();
    input.key("F5");
    await opened();
  });
  // --- Second run: the book as it was, page 12 filled.
  shot("reloaded-opening");
  key("enter");
  shot("reloaded");
  click(...NEXT);
  click(...sheet(2));
  peelAndStick(2, 14);
  click(...sheet(3));
  peelAndStick(3, 16);
  peelAndStick(3, 21);
  click(...sheet(4));
  for (const b of [17, 21, 22, 27]) peelAndStick(4, b);
  shot("book-done");
  click(...CLEAR);
  shot("clear-question", { rest: false });
  click(...NO);
  shot("kept");
  // A second tab: it says where the book is, and takes it when asked.
  endRun(async () => {
    input.key("ctrl+t");
    await sleep(1000);
    input.key("ctrl+l");
    await sleep(300);
    xdotool("type", "--delay", 30, url);
    input.key("Return");
    const first = tab;
    tab = await attach((t) => t.id !== first.id && t.url.startsWith(url));
    await waitFor("window.tessalyPage && tessalyPage.otherTab === true", "the second tab's notice", 30);
    const state = await evaluate("[tessalyPage.started, !document.getElementById('other-tab').hidden]");
    check("a second tab says the book is open in another tab and does not start it", !state[0] && state[1], JSON.stringify(state));
    execFileSync("import", ["-window", "root", join(out, "x", "second-tab.png")]);
    origin = null;
    xdotool("mousemove", ...(await elementCentre("#take")));
    await first.evaluate("window.wholeGameLeft = true");
    xdotool("click", 1);
    await opened();
    const firstState = await first.evaluate("[window.tessalyPage && tessalyPage.otherTab, window.tessalyPage && tessalyPage.started]")
      .catch(() => null);
    check("the first tab then says the book is open in another tab", firstState && firstState[0] === true && !firstState[1],
          JSON.stringify(firstState));
    tabs.first = first;
  });
  // --- Third run, in the second tab: the whole book is there.
  click(...PLAY);
  shot("second-tab-page-11");
  key("pagedown");
  shot("second-tab-page-12");
  key("i");
  shot("about-by-key", { rest: false });
  key("escape");
  key("c");
  key("escape");
  shot("kept-by-key");
  // The second tab closed: the first takes the book back.
  endRun(async () => {
    input.key("ctrl+w");
    tab.close();
    tab = tabs.first;
    await sleep(1000);
    await waitFor("!window.wholeGameLeft && window.tessalyPage && tessalyPage.otherTab === true", "the first tab's notice", 20);
    origin = null;
    xdotool("mousemove", ...(await elementCentre("#take")));
    xdotool("click", 1);
    await opened();
  });
  // --- Fourth run: to the ending screen.
  key("space");
  shot("back-in-first-tab");
  click(...QUIT);
  shot("ending", { rest: false });
  click(...BYE);
  web(async () => {
    await waitFor("tessalyPage.endedWith !== null", "the end", 10);
    check("Bye! ends the program, the page says so", await evaluate("tessalyPage.endedWith === 0 && !document.getElementById('closed').hidden"));
    execFileSync("import", ["-window", "root", join(out, "x", "closed.png")]);
  });
  // --- Last run: opened again from the page's notice.
  endRun(async () => {
    await leaving();
    xdotool("mousemove", ...(await elementCentre("#closed button")));
    xdotool("click", 1);
    await opened();
  });
  shot("opened-again");
  endRun(async () => {});
} else {
  // --- With a finger: the whole book by taps and by carrying, a reload, clear all, the end.
  shot("opening");
  xshot("opening");
  click(...PLAY);
  click(...sheet(2));
  click(...button(2));
  shot("help");
  click(...OK);
  click(...dropPoint(2, 2));
  shot("tapped-on");
  peelAndStick(2, 6, { carried: true });
  shot("carried-on");
  drag(...button(8), 600, 500);
  shot("carried-off");
  peelAndStick(2, 8, { dx: 12, dy: -15 });
  peelAndStick(2, 23, { carried: true });
  click(...sheet(3));
  peelAndStick(3, 10);
  peelAndStick(3, 25, { carried: true });
  shot("page-11-done");
  web(async () => {
    const state = await evaluate("[document.hidden, document.hasFocus()]");
    check("the window shows and has the focus", !state[0] && state[1], JSON.stringify(state));
    check("music plays", (await loudFramesIn(3000)) > 44100);
  });
  click(...NEXT);
  click(...sheet(2));
  peelAndStick(2, 14, { carried: true });
  click(...sheet(3));
  peelAndStick(3, 16);
  peelAndStick(3, 21, { carried: true });
  click(...sheet(4));
  peelAndStick(4, 17);
  peelAndStick(4, 21, { carried: true });
  peelAndStick(4, 22);
  peelAndStick(4, 27, { carried: true });
  shot("book-done");
  xshot("book-done");
  endRun(async () => {
    await leaving();
    await tab.send("Page.reload");
    await opened();
  });
  click(...PLAY);
  shot("reloaded");
  click(...CLEAR);
  shot("clear-question");
  click(...YES);
  shot("cleared");
  click(...QUIT);
  shot("ending");
  click(...BYE);
  web(async () => {
    await waitFor("tessalyPage.endedWith !== null", "the end", 10);
    check("Bye! ends the program", await evaluate("tessalyPage.endedWith === 0"));
  });
  endRun(async () => {});
}

// ================================ the robot ================================
for (const folder of ["robot", "web", "x", "pdf"]) mkdirSync(join(out, folder), { recursive: true });
const robotDir = join(out, "robot");
{
  let lines = [], run = 0;
  const game = join(robotDir, "game");
  rmSync(game, { recursive: true, force: true });
  mkdirSync(game, { recursive: true });
  execFileSync("cp", ["-r", data005, join(data005, "../TSY05.mid"), game]);
  for (const step of steps) {
    if (!step.end) {
      lines.push(...step.robot);
      continue;
    }
    run = step.end;
    writeFileSync(join(robotDir, `run-${run}.robot`), lines.join("\n") + "\n");
    try {
      execFileSync(robot, ["--dir", game, join(robotDir, `run-${run}.robot`)], {
        stdio: ["ignore", "pipe", "pipe"],
        env: { ...process.env, SDL_AUDIODRIVER: "dummy", CUPS_SERVER: join(robotDir, "no-print-server"),
               XDG_DOCUMENTS_DIR: robotDir, HOME: robotDir } });
    } catch (e) {
      console.log(e.stderr?.toString());
      throw new Error(`the robot failed in run ${run}`);
    }
    const book = join(robotDir, `book-${run}`);
    mkdirSync(join(book, "save005"), { recursive: true });
    for (const f of readdirSync(join(game, "save005"))) copyFileSync(join(game, "save005", f), join(book, "save005", f));
    if (existsSync(join(game, "options05.dta"))) copyFileSync(join(game, "options05.dta"), join(book, "options05.dta"));
    lines = [];
  }
}

// ================================ the browser ================================
tab = await attach((t) => t.url.startsWith(url));
await opened();
let broken = null;
for (const step of steps) {
  if (!step.web) continue;
  try {
    await step.web();
  } catch (e) {
    broken = e;
    break;
  }
}
check("the game played to its end in the browser", !broken, broken && broken.message);

// ================================ compared ================================
for (const name of shots) {
  const a = join(robotDir, name + ".png"), b = join(out, "web", name + ".png");
  let differ = "missing";
  if (existsSync(a) && existsSync(b)) {
    try {
      execFileSync("compare", ["-metric", "AE", a, b, join(out, "web", `diff-${name}.png`)], { stdio: "pipe" });
      differ = "0";
    } catch (e) {
      differ = e.stderr.toString().trim();
    }
  }
  check(`the ${name} screen is the robot's`, differ === "0", `${differ} pixels differ`);
}
for (let run = 1; run <= runs; ++run) {
  const a = join(robotDir, `book-${run}`), b = join(out, "web", `book-${run}`);
  let same = existsSync(b);
  const names = ["save005/page00.sav", "save005/page11.sav", "save005/page12.sav", "options05.dta"];
  const differing = names.filter((n) => !existsSync(join(b, n)) || !existsSync(join(a, n)) ||
                                       !readFileSync(join(a, n)).equals(readFileSync(join(b, n))));
  same = same && differing.length === 0;
  check(`the book after run ${run} is the robot's, byte for byte`, same, differing.join(", "));
}
console.log(`${pass}: ${passed} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
