// What both web drives read from the page: whether the program has settled, and the stored book.
// Each takes the drive's own evaluate (a JavaScript expression in the page, its value awaited).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The program is settled when no new frame reached the canvas for a while.
export async function settle(evaluate) {
  let last = -1, quiet = 0;
  for (let i = 0; i < 300 && quiet < 4; ++i) {
    const now = await evaluate("tessalyPage.presented");
    quiet = now === last ? quiet + 1 : 0;
    last = now;
    await sleep(100);
  }
}

// The files the site keeps in IndexedDB, written under folder as the program's paths below /game/;
// returns their paths, sorted.
export async function storedFiles(evaluate, folder) {
  mkdirSync(folder, { recursive: true });
  const files = await evaluate(`(async () => {
    const db = await new Promise((resolve) => {
      const r = indexedDB.open("tessaly5", 1);
      r.onsuccess = () => resolve(r.result);
    });
    return await new Promise((resolve) => {
      const list = [];
      const c = db.transaction("files").objectStore("files").openCursor();
      c.onsuccess = () => {
        if (!c.result) return resolve(list);
        list.push([c.result.key, Array.from(c.result.value)]);
        c.result.continue();
      };
    });
  })()`);
  for (const [path, bytes] of files) {
    const relative = path.replace(/^\/game\//, "");
    mkdirSync(join(folder, relative, ".."), { recursive: true });
    writeFileSync(join(folder, relative), Buffer.from(bytes));
  }
  return files.map(([path]) => path).sort();
}
