// The Web Worker that runs nglist, one file at a time, off the page's
// thread.  Each file chosen is converted as `nglist NAME` would convert it
// in a folder of its own: a fresh run of the module, in the folder /files
// that holds the file alone, read where it lies (WORKERFS, a slice at a
// time, never copied whole), and where the listing is written in memory.
//
// From the page: {id, file}.  To the page:
//   {id, kind: "progress", left}       the count nglist last showed
//   {id, kind: "done", report, listing, messages, status, ms}
// report: the bytes of standard output; listing: {name, pieces} or null,
// its bytes in the Uint8Arrays `pieces`;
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
    this.rest = new Uint8Array(0);   // what follows the last CR or line end written
    this.left = -1;
    this.shown = 0;
  }
  write(bytes) {
    let data = bytes;
    if (this.rest.length) {
      // Only the first piece of these bytes continues what the last write
      // left: it alone is joined to it, not the whole write, which would
      // copy all the progress text into new memory.
      const cr = bytes.indexOf(0x0d), lf = bytes.indexOf(0x0a);
      const ended = Math.min(cr < 0 ? bytes.length : cr, lf < 0 ? bytes.length : lf);
      const first = bytes.subarray(0, Math.min(ended + 1, bytes.length));
      data = new Uint8Array(this.rest.length + first.length);
      data.set(this.rest);
      data.set(first, this.rest.length);
      this.rest = new Uint8Array(0);
      if (first.length < bytes.length) {
        this.write(data);
        data = bytes.subarray(first.length);
      }
    }
    let start = 0;
    for (let end = data.indexOf(0x0a); end >= 0; end = data.indexOf(0x0a, start)) {
      const line = data.subarray(start, end);
      this.lastCount(line);
      this.messages.push(new TextDecoder().decode(line.subarray(line.lastIndexOf(0x0d) + 1)));
      start = end + 1;
    }
    const tail = data.subarray(start);
    this.lastCount(tail);
    this.rest = tail.slice(tail.lastIndexOf(0x0d) + 1, tail.lastIndexOf(0x0d) + 1 + 4096);
  }
  // The last count among `bytes`, pieces each ended by a CR: a count, or
  // the blanks that clear the last one.
  lastCount(bytes) {
    for (let end = bytes.lastIndexOf(0x0d); end >= 0; ) {
      const start = end > 0 ? bytes.lastIndexOf(0x0d, end - 1) + 1 : 0;
      const text = new TextDecoder().decode(bytes.subarray(start, end)).trim();
      if (/^[0-9]+$/.test(text)) return this.count(Number(text));
      if (text || start === 0) return;
      end = start - 1;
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
    if (this.rest.length) this.messages.push(new TextDecoder().decode(this.rest));
    if (this.left >= 0) this.onCount(this.left);
  }
}

// A character device at `path` that hands each write's bytes to `onBytes`
// whole, for standard output and standard error (emscripten's own calls a
// function for each byte): a view of the module's memory, valid only
// during the call.
function sink(FS, path, major, onBytes) {
  const device = FS.makedev(major, 0);
  FS.registerDevice(device, {
    read: () => 0,
    write: (stream, buffer, offset, length) => {
      onBytes(buffer.subarray(offset, offset + length));
      return length;
    },
  });
  FS.mkdev(path, device);
}

// The file chosen's node reads ahead of nglist, in pieces of READ_AHEAD
// bytes: each read of a File costs a trip to the browser (read in 128 KiB
// pieces, as nglist asks, 50 MB took 360 ms; in 4 MiB, 94; in 16, 73).
const READ_AHEAD = 16 << 20;
const EIO = 29;   // emscripten's errno values are WASI's
function readingAhead(FS, WORKERFS, file) {
  let piece = null, from = 0;
  return {
    ...WORKERFS.stream_ops,
    read(stream, buffer, offset, length, position) {
      if (position >= file.size) return 0;
      if (!piece || position < from || position + length > from + piece.length) {
        from = position;
        const to = Math.min(file.size, position + Math.max(length, READ_AHEAD));
        try {
          piece = new Uint8Array(WORKERFS.reader.readAsArrayBuffer(file.slice(from, to)));
        } catch (error) {   // the file changed or went since it was chosen: nglist says so
          piece = null;
          throw new FS.ErrnoError(EIO);
        }
      }
      const n = Math.min(length, from + piece.length - position);
      buffer.set(piece.subarray(position - from, position - from + n), offset);
      return n;
    },
  };
}

// Files in memory kept as the pieces they were written in, while they are
// only appended to: MEMFS keeps a file in one array that it grows by an
// eighth, copying it each time, and a long listing's copies cost more
// than the writing (new memory is slow to touch).  Anything else asked of
// a file makes it one array again, as MEMFS has it.  Gives the function
// that tells a file's pieces, which the page takes as they are.
function piecewise(MEMFS) {
  const { node: nodeOps, stream: streamOps } = MEMFS.ops_table.file;
  const whole = (node) => {
    if (!node.pieces) return;
    const contents = new Uint8Array(node.usedBytes);
    node.pieces.reduce((at, piece) => (contents.set(piece, at), at + piece.length), 0);
    node.contents = contents;
    node.pieces = null;
  };
  const write = streamOps.write;
  streamOps.write = (stream, buffer, offset, length, position, canOwn) => {
    const node = stream.node;
    if (length && position === node.usedBytes && (node.pieces || !node.contents)) {
      (node.pieces ||= []).push(buffer.slice(offset, offset + length));
      node.usedBytes += length;
      node.timestamp = Date.now();
      return length;
    }
    whole(node);
    return write(stream, buffer, offset, length, position, canOwn);
  };
  for (const name of ["read", "allocate", "mmap"]) {
    const op = streamOps[name];
    streamOps[name] = (stream, ...rest) => (whole(stream.node), op(stream, ...rest));
  }
  const setattr = nodeOps.setattr;
  nodeOps.setattr = (node, attr) => (whole(node), setattr(node, attr));
  return (node) => node.pieces || [MEMFS.getFileDataAsTypedArray(node)];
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
  });
  const { FS, MEMFS, WORKERFS } = run;
  // nglist's standard output and error, as fds 1 and 2.
  sink(FS, "/dev/report", 64, (bytes) => report.push(bytes.slice()));
  sink(FS, "/dev/errors", 65, (bytes) => errors.write(bytes));
  FS.close(FS.getStream(1));
  FS.close(FS.getStream(2));
  FS.open("/dev/report", "w");
  FS.open("/dev/errors", "w");
  const piecesOf = piecewise(MEMFS);

  // The file chosen, a regular file in the folder, its bytes read from
  // the File where it lies: a node of WORKERFS's in a MEMFS folder.
  FS.mkdir("/files");
  if (!WORKERFS.reader) WORKERFS.reader = new FileReaderSync();
  const node = WORKERFS.createNode(FS.lookupPath("/files").node, file.name, WORKERFS.FILE_MODE, 0, file,
                                   new Date(file.lastModified));
  node.stream_ops = readingAhead(FS, WORKERFS, file);
  FS.chdir("/files");

  const start = performance.now();
  const status = run.callMain([file.name]);
  const ms = performance.now() - start;
  errors.end();

  // The listing is the one file nglist left in the folder.
  let listing = null;
  for (const name of FS.readdir("/files")) {
    if (name === "." || name === ".." || name === file.name) continue;
    const { node } = FS.lookupPath("/files/" + name);
    if (FS.isFile(node.mode)) listing = { name, pieces: piecesOf(node) };
  }
  const bytes = new Uint8Array(report.reduce((n, piece) => n + piece.length, 0));
  report.reduce((at, piece) => (bytes.set(piece, at), at + piece.length), 0);
  const moved = listing ? listing.pieces.map((piece) => piece.buffer) : [];
  postMessage({ id, kind: "done", report: bytes, listing, messages: errors.messages, status, ms },
              [bytes.buffer, ...new Set(moved)]);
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
