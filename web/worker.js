// The Web Worker that runs nglist, one file at a time, off the page's
// thread.  Each file chosen is converted as `nglist NAME` would convert it
// in a folder of its own: a fresh run of the module, in the folder /files
// that holds the file alone, read where it lies (WORKERFS, a slice at a
// time, never copied whole), and where the listing is written in memory.
//
// From the page: {id, file}.  To the page:
//   {id, kind: "progress", left}       the count nglist last showed
//   {id, kind: "done", report, listing, messages, status, ms}
// report: the bytes of standard output; listing: {name, bytes} or null;
// messages: the lines nglist wrote to standard error; ms: the run's time.
"use strict";

importScripts("nglist.js");

// Compiled once; each run instantiates it anew.
const compiled = fetch("nglist.wasm")
  .then((response) => {
    if (!response.ok) throw new Error(`nglist.wasm: ${response.status} ${response.statusText}`);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

// Standard error, as nglist writes it: progress counts, each ended by a
// CR, and messages, each a line of its own.  Counts go to `onCount` at
// most every 50 ms, and the last one always.
class ErrorStream {
  constructor(onCount) {
    this.onCount = onCount;
    this.messages = [];
    this.line = [];
    this.number = -1;   // the digits of the count being read, -1 for none
    this.left = -1;
    this.shown = 0;
  }
  put(byte) {
    if (byte >= 0x30 && byte <= 0x39) {
      this.number = (this.number < 0 ? 0 : this.number * 10) + (byte - 0x30);
    } else if (byte === 0x0d) {
      if (this.number >= 0) this.count(this.number);
      this.number = -1;
      this.line.length = 0;
      return;
    } else if (byte !== 0x20) {
      this.number = -1;
    }
    if (byte === 0x0a) {
      this.messages.push(new TextDecoder().decode(new Uint8Array(this.line)));
      this.line.length = 0;
    } else if (this.line.length < 4096) {
      this.line.push(byte);
    }
  }
  count(left) {
    this.left = left;
    const now = performance.now();
    if (now - this.shown >= 50) {
      this.shown = now;
      this.onCount(left);
    }
  }
  end() {
    if (this.line.length) this.messages.push(new TextDecoder().decode(new Uint8Array(this.line)));
    if (this.left >= 0) this.onCount(this.left);
  }
}

async function convert(id, file) {
  const module = await compiled;
  const report = [];
  const errors = new ErrorStream((left) => postMessage({ id, kind: "progress", left }));
  const run = await nglist({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
    stdin: () => null,
    stdout: (byte) => report.push(byte),
    stderr: (byte) => errors.put(byte),
  });
  // The file chosen, a regular file in the folder, its bytes read from
  // the File where it lies: a node of WORKERFS's in a MEMFS folder.
  const { FS, WORKERFS } = run;
  FS.mkdir("/files");
  if (!WORKERFS.reader) WORKERFS.reader = new FileReaderSync();
  WORKERFS.createNode(FS.lookupPath("/files").node, file.name, WORKERFS.FILE_MODE, 0, file,
                      new Date(file.lastModified));
  FS.chdir("/files");

  const start = performance.now();
  const status = run.callMain([file.name]);
  const ms = performance.now() - start;
  errors.end();

  // The listing is the one file nglist left in the folder.
  let listing = null;
  for (const name of FS.readdir("/files")) {
    if (name === "." || name === ".." || name === file.name) continue;
    const path = "/files/" + name;
    if (FS.isFile(FS.lstat(path).mode)) listing = { name, bytes: FS.readFile(path) };
  }
  const bytes = new Uint8Array(report);
  postMessage({ id, kind: "done", report: bytes, listing, messages: errors.messages, status, ms },
              listing ? [bytes.buffer, listing.bytes.buffer] : [bytes.buffer]);
}

// One file at a time, in the order they came.
let queue = Promise.resolve();
onmessage = (event) => {
  const { id, file } = event.data;
  queue = queue.then(() => convert(id, file)).catch((error) => {
    postMessage({ id, kind: "done", report: new Uint8Array(0), listing: null,
                  messages: [`nglist could not run: ${error}`], status: -1, ms: 0 });
  });
};
