// A stored (uncompressed) zip of named files, as the page hands out a
// folder of files in one download: window.velmoraZip([[name, bytes], ...])
// gives the zip's bytes.
(function () {
  'use strict';

  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  // 1 January 1980, the earliest time a zip can hold: the same files give the same zip.
  const DOS_DATE = (0 << 9) | (1 << 5) | 1, DOS_TIME = 0;
  const UTF8_NAMES = 0x0800;

  function velmoraZip(files) {
    const encoder = new TextEncoder();
    const parts = [], central = [];
    let offset = 0;
    for (const [name, data] of files) {
      const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
      const nameBytes = encoder.encode(name);
      const crc = crc32(bytes);
      const header = new DataView(new ArrayBuffer(30));
      header.setUint32(0, 0x04034b50, true);
      header.setUint16(4, 20, true);            // version needed: 2.0
      header.setUint16(6, UTF8_NAMES, true);
      header.setUint16(8, 0, true);             // stored
      header.setUint16(10, DOS_TIME, true);
      header.setUint16(12, DOS_DATE, true);
      header.setUint32(14, crc, true);
      header.setUint32(18, bytes.length, true);
      header.setUint32(22, bytes.length, true);
      header.setUint16(26, nameBytes.length, true);
      header.setUint16(28, 0, true);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true);
      entry.setUint16(4, 20, true);             // made by: 2.0
      entry.setUint16(6, 20, true);
      entry.setUint16(8, UTF8_NAMES, true);
      entry.setUint16(10, 0, true);
      entry.setUint16(12, DOS_TIME, true);
      entry.setUint16(14, DOS_DATE, true);
      entry.setUint32(16, crc, true);
      entry.setUint32(20, bytes.length, true);
      entry.setUint32(24, bytes.length, true);
      entry.setUint16(28, nameBytes.length, true);
      entry.setUint32(42, offset, true);        // the rest (comments, attributes) stays 0
      parts.push(new Uint8Array(header.buffer), nameBytes, bytes);
      central.push(new Uint8Array(entry.buffer), nameBytes);
      offset += 30 + nameBytes.length + bytes.length;
    }
    const centralSize = central.reduce((n, p) => n + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    const all = parts.concat(central, [new Uint8Array(end.buffer)]);
    const out = new Uint8Array(offset + centralSize + 22);
    let at = 0;
    for (const p of all) { out.set(p, at); at += p.length; }
    return out;
  }

  window.velmoraZip = velmoraZip;
})();
