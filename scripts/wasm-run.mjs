#!/usr/bin/env node
// Runs a WASI module under node: node scripts/wasm-run.mjs FILE.wasm ARGS...
// The module reads and writes the process's own standard input and output
// (file descriptors 0 and 1, read and written as the module asks, line by
// line through pipes) and sees no file system. The exit status is the
// module's; a trap (an abort) ends with status 134, as SIGABRT would.
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import v8 from 'node:v8';

// node 20 calls WASI from a module by its fast path, which leaves the heap
// broken once the module's memory has grown by some hundred MiB (the engine's
// table does): the process then often dies by SIGSEGV as it exits. The usual
// call path is safe, and WASI calls are few. Set before the module is compiled.
v8.setFlagsFromString('--no-turbo-fast-api-calls');

// node prints an ExperimentalWarning for WASI on standard error; a manager
// that shows the engine's errors would show it at every start.
const emitWarning = process.emitWarning;
process.emitWarning = (warning, ...rest) => {
  if (!String(warning).includes('WASI')) emitWarning.call(process, warning, ...rest);
};
const { WASI } = await import('node:wasi');

const [file, ...args] = process.argv.slice(2);
if (!file) {
  process.stderr.write('usage: node scripts/wasm-run.mjs FILE.wasm ARGS...\n');
  process.exit(2);
}

// version: node 20 requires it; node 18 before 18.16 ignores it and speaks
// preview1 anyway, under the import name given below.
const wasi = new WASI({ version: 'preview1', args: [basename(file), ...args], returnOnExit: true });
const module = await WebAssembly.compile(await readFile(file));
const instance = await WebAssembly.instantiate(module, {
  wasi_snapshot_preview1: wasi.wasiImport,
});

let status;
try {
  status = wasi.start(instance);
} catch (error) {
  process.stderr.write(`${basename(file)}: ${error.message}\n`);
  status = 134;
}
process.exit(status);
