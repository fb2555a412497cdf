// The page: files chosen or dropped go to the worker (worker.js), one
// message each; each gets a section that shows its progress, then the
// header report, the listing and a link that saves it, or nglist's message.
"use strict";

// Of a long listing the page shows the start; the link saves it whole.
const SHOWN = 1 << 20;

const worker = new Worker("worker.js");
const results = document.getElementById("results");
const saveAll = document.getElementById("save-all");
const listings = [];   // {name, pieces} of each listing made, in order
const pending = new Map();   // id -> the section of a file being converted
let nextId = 0;

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// The report as text: the file line names a file of this machine (UTF-8),
// the header's values and texts are the database's (code page 437).
function reportText(bytes) {
  const fileLine = new TextEncoder().encode("File          : ");
  const lines = [];
  let start = 0;
  for (let i = 0; i <= bytes.length; i++) {
    if (i < bytes.length && bytes[i] !== 0x0a) continue;
    const line = bytes.subarray(start, i);
    const named = line.length >= fileLine.length && fileLine.every((b, k) => line[k] === b);
    lines.push(named ? new TextDecoder().decode(line) : decodeCp437(line));
    start = i + 1;
  }
  return lines.join("\n");
}

// The first `n` bytes of `pieces`, in one array.
function start(pieces, n) {
  const bytes = new Uint8Array(Math.min(n, pieces.reduce((total, piece) => total + piece.length, 0)));
  let at = 0;
  for (const piece of pieces) {
    if (at === bytes.length) break;
    const part = piece.subarray(0, bytes.length - at);
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

function convert(file) {
  const id = nextId++;
  const section = element("section");
  section.dataset.name = file.name;
  section.append(element("h2", null, file.name));
  const progress = element("progress");
  progress.max = Math.max(file.size, 1);
  progress.value = 0;
  section.append(progress);
  results.append(section);
  pending.set(id, { section, progress, size: file.size });
  worker.postMessage({ id, file });
}

function progressed(entry, left) {
  entry.progress.value = Math.max(entry.size - left, 0);
  entry.section.dataset.left = left;
}

function done(entry, result) {
  const { section } = entry;
  if (result.report.length) section.append(element("pre", "report", reportText(result.report)));
  for (const message of result.messages) section.append(element("p", "message", message));
  if (result.listing) {
    // Done: full, even where there was no body to count down.
    entry.progress.value = entry.progress.max;
    const { name, pieces } = result.listing;
    listings.push({ name, pieces });
    const size = pieces.reduce((n, piece) => n + piece.length, 0);
    const link = element("a", "save", `Save ${name}`);
    link.download = name;
    link.href = URL.createObjectURL(new Blob(pieces, { type: "text/plain" }));
    const line = element("p");
    line.append(link, ` (${size.toLocaleString("en")} bytes` +
                (size > SHOWN ? `; the first ${SHOWN.toLocaleString("en")} shown)` : ")"));
    section.append(line, element("pre", "listing", decodeCp437(start(pieces, SHOWN))));
    saveAll.disabled = false;
  } else if (!result.messages.length) {
    section.append(element("p", "message", `nglist wrote no listing (exit status ${result.status})`));
  }
  section.dataset.status = result.status;
  section.dataset.ms = result.ms.toFixed(1);
  section.dataset.done = "1";
}

worker.onmessage = (event) => {
  const result = event.data;
  const entry = pending.get(result.id);
  if (result.kind === "progress") return progressed(entry, result.left);
  pending.delete(result.id);
  done(entry, result);
};

function take(files) {
  for (const file of files) convert(file);
}

document.getElementById("chosen").addEventListener("change", (event) => {
  take(event.target.files);
  event.target.value = "";   // the same file chosen again is converted again
});
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  take(event.dataTransfer.files);
});

// Every listing so far in one zip, two of one name told apart by a number.
saveAll.addEventListener("click", () => {
  const taken = new Map();
  const files = listings.map(({ name, pieces }) => {
    const n = (taken.get(name) || 0) + 1;
    taken.set(name, n);
    return { name: n === 1 ? name : name.replace(/(\.[^.]*)?$/, `-${n}$1`), pieces };
  });
  const all = document.getElementById("all");
  if (all.href) URL.revokeObjectURL(all.href);
  all.href = URL.createObjectURL(storedZip(files, new Date()));
  all.download = "listings.zip";
  all.click();
});
