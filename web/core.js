// Loads the core's WebAssembly module and wraps its C interface
// (web/core/web_core.cpp) in plain functions of strings. Used by the page
// and, with the same module, by the vectors check under Node.

// The module links WASI's stdio, which it never uses: its imports are
// answered with "bad file descriptor" so that nothing reaches the outside.
const kBadFileDescriptor = 8;
const wasiImports = {
  fd_close: () => kBadFileDescriptor,
  fd_seek: () => kBadFileDescriptor,
  fd_write: () => kBadFileDescriptor,
};

// The module from the host. It compiles while it downloads where the host
// sends it as application/wasm; browsers refuse to compile a download of
// any other type (application/octet-stream, text/plain, application/wasm
// with parameters, as many static hosts and CDNs send it), and then the
// bytes are compiled once they are all there. Fails when there is no module
// to be had: no answer, an error status, or bytes that are not the module.
async function compileFromHost(url, cache) {
  const response = await fetch(url, { cache });
  if (!response.ok) throw new Error(`the core's module ${url} answered ${response.status}`);
  try {
    return await WebAssembly.compileStreaming(response.clone());
  } catch (error) {
    if (!(error instanceof TypeError)) throw error;
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

// In the page, the module compiles while it downloads, from the moment this
// script arrives: the page loads it on its own (async), ahead of its main
// script, which waits for the style sheet and the parser. A module that
// cannot be compiled is asked for once more past the HTTP cache, which may
// hold a download cut short.
const compiling = (() => {
  if (globalThis.document === undefined) return null;
  const url = new URL('kasterby_core.wasm', import.meta.url);
  const first = compileFromHost(url, 'default');
  // Known to the page's script when it awaits this; not an unhandled failure meanwhile.
  const retried = first.catch(() => compileFromHost(url, 'reload'));
  retried.catch(() => {});
  return retried;
})();

// From the module's bytes, or (in the page, with no bytes) from the download
// started above; fails when the page cannot have the module.
export async function loadCore(bytes) {
  const imports = { wasi_snapshot_preview1: wasiImports };
  const module = bytes === undefined ? await compiling : await WebAssembly.compile(bytes);
  const instance = await WebAssembly.instantiate(module, imports);
  const core = instance.exports;
  core._initialize();

  function writeInput(text) {
    const at = core.kl_input(text.length);
    const units = new Uint16Array(core.memory.buffer, at, text.length);
    for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
  }
  function readOutput() {
    const units = new Uint16Array(core.memory.buffer, core.kl_output(), core.kl_output_length());
    // In slices: a pasted megabyte would overflow the arguments of one call.
    let text = '';
    for (let i = 0; i < units.length; i += 8192) {
      text += String.fromCharCode(...units.subarray(i, i + 8192));
    }
    return text;
  }
  const code = (separator) => separator.charCodeAt(0);

  return {
    // { texts: [cop, op, xop] } or { error: message as the box shows it,
    // quoted: where it quotes the refused text, { start, length }, or null }
    calculate(a, b, c, separator) {
      const fields = a + b + c;
      writeInput(fields);
      const failed = core.kl_calculate(a.length, b.length, c.length, code(separator));
      const text = readOutput();
      if (!failed) return { texts: text.split('\n') };
      const start = core.kl_quoted_start();
      if (start < 0) return { error: text, quoted: null };
      // The core writes the words around the quote; the quoted field's text
      // is taken from here rather than copied out of the module again.
      const from = core.kl_quoted_from();
      const length = core.kl_quoted_length();
      const error = text.slice(0, start) + fields.slice(from, from + length) + text.slice(start);
      return { error, quoted: { start, length } };
    },
    // The parts of text[start, start + length), the refused text a message
    // quotes, that the error box draws between isolation marks:
    // [{ start, end, opening, closing }], none where nothing in it can
    // turn the words around it.
    isolation(text, start, length) {
      writeInput(text);
      core.kl_isolation(start, length);
      return readOutput()
        .split('\n')
        .filter((line) => line !== '')
        .map((line) => {
          const [from, to, opening, closing] = line.split(' ');
          return { start: Number(from), end: Number(to), opening, closing };
        });
    },
    // How the error box lays its message out (text_rules/error_message.h).
    messageLayout: {
      widest: core.kl_widest_message(),
      longestMeasured: core.kl_longest_measured_message(),
      linesPerPiece: core.kl_lines_per_piece(),
    },
    bareTexts() {
      core.kl_bare_texts();
      return readOutput().split('\n');
    },
    // What a field becomes when a text arrives in one piece (a key, an
    // input method's commit), as typing its characters one at a time would
    // make it: { from, to, text }, the units [from, to) of its text giving
    // way to text and the cursor after it, or null when nothing is kept and
    // the field stays as it is. One call of the core, the field's text
    // handed over once.
    typeText(text, fieldText, selectionStart, selectionEnd, separator) {
      writeInput(fieldText + text);
      if (!core.kl_type_text(fieldText.length, selectionStart, selectionEnd, code(separator))) return null;
      return { from: core.kl_edit_from(), to: core.kl_edit_to(), text: readOutput() };
    },
    // For the vectors: { bits: 20 hex digits } or { error: message }.
    parseBits(text, separator) {
      writeInput(text);
      const failed = core.kl_parse_bits(code(separator));
      const out = readOutput();
      return failed ? { error: out } : { bits: out };
    },
    formatBits(hex, separator) {
      core.kl_format_bits(parseInt(hex.slice(0, 4), 16), BigInt('0x' + hex.slice(4)), code(separator));
      return readOutput();
    },
  };
}
