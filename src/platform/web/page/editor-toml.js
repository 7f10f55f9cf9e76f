// The editor's reader of zone sources: the part of TOML that zone sources use (tables,
// arrays of tables, keys, strings, numbers, booleans, arrays, inline tables, comments),
// read with the place in the text of every table, key, value and array item, so that an
// edit replaces exactly the characters it changes and leaves every other byte (comments,
// order, spacing) as it was. A value node is
//   { type: 'string'|'integer'|'float'|'boolean'|'array'|'table', value, start, end,
//     items (array), entries (inline table: Map name -> { key, value, start, end }) }
// with start/end offsets into the text; `value` is the plain JavaScript value.

export class SourceError extends Error {
  constructor(line, message) {
    super(`line ${line}: ${message}`);
    this.line = line;
    this.detail = message;
  }
}

// The line (from 1) of an offset.
export function lineOf(text, offset) {
  let line = 1;
  for (let i = 0; i < offset && i < text.length; ++i) if (text.charCodeAt(i) === 10) ++line;
  return line;
}

const BARE = /[A-Za-z0-9_-]/;

class Reader {
  constructor(text) {
    this.text = text;
    this.at = 0;
  }
  fail(message, at = this.at) {
    throw new SourceError(lineOf(this.text, at), message);
  }
  peek(k = 0) {
    return this.text[this.at + k];
  }
  // Spaces and tabs on the line.
  spaces() {
    while (this.peek() === ' ' || this.peek() === '\t') ++this.at;
  }
  // Spaces, comments and line ends (inside arrays).
  blank() {
    for (;;) {
      this.spaces();
      const c = this.peek();
      if (c === '#') this.comment();
      else if (c === '\n') ++this.at;
      else if (c === '\r' && this.peek(1) === '\n') this.at += 2;
      else return;
    }
  }
  comment() {
    while (this.at < this.text.length && this.peek() !== '\n') ++this.at;
  }
  // The rest of a line after a key's value or a header: spaces, a comment, its end.
  lineEnd() {
    this.spaces();
    if (this.peek() === '#') this.comment();
    if (this.at >= this.text.length) return;
    if (this.peek() === '\r' && this.peek(1) === '\n') this.at += 2;
    else if (this.peek() === '\n') ++this.at;
    else this.fail(`unexpected "${this.peek()}" after a value`);
  }
  key() {
    const parts = [];
    for (;;) {
      this.spaces();
      const c = this.peek();
      if (c === '"' || c === "'") parts.push(this.string().value);
      else {
        const from = this.at;
        while (this.at < this.text.length && BARE.test(this.peek())) ++this.at;
        if (from === this.at) this.fail('a key is expected');
        parts.push(this.text.slice(from, this.at));
      }
      this.spaces();
      if (this.peek() !== '.') return parts;
      ++this.at;
    }
  }
  string() {
    const start = this.at;
    const quote = this.peek();
    if (this.text.startsWith(quote.repeat(3), this.at)) this.fail('multi-line strings are not used in zone sources');
    ++this.at;
    let value = '';
    for (;;) {
      if (this.at >= this.text.length || this.peek() === '\n') this.fail('unterminated string', start);
      const c = this.text[this.at++];
      if (c === quote) break;
      if (c === '\\' && quote === '"') {
        const e = this.text[this.at++];
        const simple = { b: '\b', t: '\t', n: '\n', f: '\f', r: '\r', '"': '"', '\\': '\\' }[e];
        if (simple !== undefined) value += simple;
        else if (e === 'u' || e === 'U') {
          const digits = this.text.slice(this.at, this.at + (e === 'u' ? 4 : 8));
          if (!/^[0-9A-Fa-f]+$/.test(digits) || digits.length !== (e === 'u' ? 4 : 8)) this.fail('bad escape');
          value += String.fromCodePoint(parseInt(digits, 16));
          this.at += digits.length;
        } else this.fail('bad escape');
      } else value += c;
    }
    return { type: 'string', value, start, end: this.at };
  }
  value() {
    const c = this.peek();
    const start = this.at;
    if (c === '"' || c === "'") return this.string();
    if (c === '[') {
      ++this.at;
      const items = [];
      for (;;) {
        this.blank();
        if (this.at >= this.text.length) this.fail('unterminated array', start);
        if (this.peek() === ']') break;
        items.push(this.value());
        this.blank();
        if (this.at >= this.text.length) this.fail('unterminated array', start);
        if (this.peek() === ',') ++this.at;
        else if (this.peek() !== ']') this.fail('"," or "]" expected in an array');
      }
      ++this.at;
      return { type: 'array', value: items.map((i) => i.value), items, start, end: this.at };
    }
    if (c === '{') {
      ++this.at;
      const entries = new Map();
      this.spaces();
      if (this.peek() === '}') {
        ++this.at;
        return { type: 'table', value: {}, entries, start, end: this.at };
      }
      for (;;) {
        this.spaces();
        const keyStart = this.at;
        const name = this.key().join('.');
        if (this.peek() !== '=') this.fail('"=" expected');
        ++this.at;
        this.spaces();
        const v = this.value();
        if (entries.has(name)) this.fail(`duplicate key ${name}`, keyStart);
        entries.set(name, { key: name, value: v, start: keyStart, end: v.end });
        this.spaces();
        if (this.peek() === ',') ++this.at;
        else if (this.peek() === '}') {
          ++this.at;
          break;
        } else this.fail('"," or "}" expected in an inline table');
      }
      const value = {};
      for (const [k, e] of entries) value[k] = e.value.value;
      return { type: 'table', value, entries, start, end: this.at };
    }
    const word = /^[A-Za-z0-9_+\-.:]+/.exec(this.text.slice(this.at, this.at + 64));
    if (!word) this.fail('a value is expected');
    this.at += word[0].length;
    const w = word[0];
    if (w === 'true' || w === 'false') return { type: 'boolean', value: w === 'true', start, end: this.at };
    const plain = w.replace(/_/g, '');
    if (/^[+-]?(0|[1-9][0-9]*)$/.test(plain)) return { type: 'integer', value: Number(plain), start, end: this.at };
    if (/^0x[0-9A-Fa-f]+$/.test(plain)) return { type: 'integer', value: parseInt(plain.slice(2), 16), start, end: this.at };
    if (/^0o[0-7]+$/.test(plain)) return { type: 'integer', value: parseInt(plain.slice(2), 8), start, end: this.at };
    if (/^0b[01]+$/.test(plain)) return { type: 'integer', value: parseInt(plain.slice(2), 2), start, end: this.at };
    if (/^[+-]?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?$/.test(plain)) return { type: 'float', value: Number(plain), start, end: this.at };
    return this.fail(`"${w}" is not a value`, start);
  }
}

// A table of the source: `path` its header's name ("zone", "region", "region.edge"),
// `array` for [[...]]; start..headerEnd its header line; `keys` Map name -> key entry
// { key, value, start (of the key), end (of the value), lineStart, lineEnd (after the
// line's end) }; `contentEnd` the end of its last line (its header's when it has no
// keys); `children` the tables of its sub-arrays ([[region.edge]] after a [[region]]).
export function readSource(text) {
  const r = new Reader(text);
  const root = { path: '', array: false, start: 0, headerEnd: 0, keys: new Map(), contentEnd: 0, children: [] };
  const tables = [root];
  let current = root;
  const lastOfArray = new Map();
  const seenTables = new Set();
  for (;;) {
    r.blank();
    if (r.at >= text.length) break;
    const lineStart = text.lastIndexOf('\n', r.at - 1) + 1;
    if (r.peek() === '[') {
      const array = r.peek(1) === '[';
      r.at += array ? 2 : 1;
      const path = r.key().join('.');
      if (!text.startsWith(array ? ']]' : ']', r.at)) r.fail(`"${array ? ']]' : ']'}" expected`);
      r.at += array ? 2 : 1;
      r.lineEnd();
      const table = { path, array, start: lineStart, headerEnd: r.at, keys: new Map(), contentEnd: r.at, children: [] };
      if (!array) {
        if (seenTables.has(path)) r.fail(`table [${path}] given twice`, lineStart);
        seenTables.add(path);
      }
      const dot = path.lastIndexOf('.');
      if (dot > 0) {
        const parent = lastOfArray.get(path.slice(0, dot));
        if (!parent) r.fail(`[[${path}]] needs a [[${path.slice(0, dot)}]] before it`, lineStart);
        table.parent = parent;
        parent.children.push(table);
      }
      if (array) lastOfArray.set(path, table);
      tables.push(table);
      current = table;
      continue;
    }
    const keyStart = r.at;
    const name = r.key().join('.');
    if (r.peek() !== '=') r.fail('"=" expected after a key');
    ++r.at;
    r.spaces();
    const value = r.value();
    const end = r.at;
    r.lineEnd();
    if (current.keys.has(name)) r.fail(`duplicate key ${name}`, keyStart);
    current.keys.set(name, { key: name, value, start: keyStart, end, lineStart, lineEnd: r.at });
    current.contentEnd = r.at;
  }
  return { text, tables, root };
}

// Replaces the spans [{ start, end, text }] (not overlapping) in the text.
export function splice(text, edits) {
  const sorted = [...edits].sort((a, b) => b.start - a.start || b.end - a.end);
  let out = text;
  for (const e of sorted) out = out.slice(0, e.start) + e.text + out.slice(e.end);
  return out;
}

// A JavaScript value written as the zone sources write it: integers, "strings",
// [a, b] arrays, { k = v } inline tables.
export function formatValue(v) {
  if (typeof v === 'number') return String(Math.round(v));
  if (typeof v === 'boolean') return v ? 'true' : 'false';
  if (typeof v === 'string') {
    let s = '"';
    for (const c of v) {
      const code = c.codePointAt(0);
      if (c === '"' || c === '\\') s += `\\${c}`;
      else if (code < 0x20 || code === 0x7f) s += `\\u${code.toString(16).padStart(4, '0')}`;
      else s += c;
    }
    return `${s}"`;
  }
  if (Array.isArray(v)) return `[${v.map(formatValue).join(', ')}]`;
  return `{ ${Object.entries(v).map(([k, x]) => `${k} = ${formatValue(x)}`).join(', ')} }`;
}
