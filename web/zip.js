// A .zip of files kept whole (the store method, no compression), as
// "Save all" gives the listings: each file's local header and bytes, then
// the central directory and its end record.  Sizes must stay below 4 GiB.
"use strict";

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

// The CRC-32 of the bytes of `pieces`, Uint8Arrays one after the other,
// as zip and gzip take it.
function crc32(pieces) {
  let c = 0xffffffff;
  for (const bytes of pieces)
    for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// `when` as the DOS time and date a zip entry holds (local time, in two-
// second steps, from 1980).
function dosTime(when) {
  const year = Math.max(when.getFullYear(), 1980);
  return {
    time: (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1),
    date: ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
  };
}

// A Blob of the zip of `files`, each {name, pieces} (its bytes in
// Uint8Arrays), stamped with `when`.
function storedZip(files, when) {
  const { time, date } = dosTime(when);
  const encoder = new TextEncoder();
  const parts = [], central = [];
  let offset = 0;
  for (const file of files) {
    const name = encoder.encode(file.name);
    const utf8 = name.some((b) => b >= 0x80) ? 0x0800 : 0;   // the name's bytes are UTF-8
    const crc = crc32(file.pieces), size = file.pieces.reduce((n, piece) => n + piece.length, 0);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, 10, true);   // version needed: 1.0, stored
    local.setUint16(6, utf8, true);
    local.setUint16(8, 0, true);    // stored
    local.setUint16(10, time, true);
    local.setUint16(12, date, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, size, true);
    local.setUint32(22, size, true);
    local.setUint16(26, name.length, true);
    local.setUint16(28, 0, true);
    parts.push(local, name, ...file.pieces);

    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, 0x031e, true);   // made by: Unix, 3.0
    for (let i = 6; i < 30; i++) entry.setUint8(i, local.getUint8(i - 2));   // the local header's fields
    entry.setUint16(30, 0, true);   // no extra field
    entry.setUint16(32, 0, true);   // no comment
    entry.setUint16(34, 0, true);   // disk 0
    entry.setUint16(36, 0, true);   // internal attributes
    entry.setUint32(38, 0o100644 << 16, true);   // a regular file, rw-r--r--
    entry.setUint32(42, offset, true);
    central.push(entry, name);
    offset += 30 + name.length + size;
  }
  const centralSize = central.reduce((n, part) => n + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], { type: "application/zip" });
}
