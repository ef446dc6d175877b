// The game module (vorlane-site.wasm) loaded for one game: the web board's
// requests, answered by the game core in the module, and the engines'
// tasks, which the caller runs one at a time (a search runs inside run();
// a review's states on the way go to onState).
import { wasiImports } from './wasi.js';

export async function loadGame(bytes, onState = () => {}) {
  let memory = null;
  let module = null;
  const decoder = new TextDecoder();
  const answer = () => decoder.decode(new Uint8Array(memory.buffer, module.site_answer(), module.site_answer_size()));
  const imports = {
    wasi_snapshot_preview1: wasiImports(() => memory),
    site: { show_state: () => onState(answer()) },
  };
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  module = instance.exports;
  memory = module.memory;
  module._initialize();
  const encoder = new TextEncoder();
  return {
    // A request as the web board's routes take it ("move", "new", "sgf",
    // ...), or "open", "state" and "record": its status and text.
    request(action, body = '') {
      const text = encoder.encode(`${action}\n${body}`);
      const at = module.site_buffer(text.length);
      new Uint8Array(memory.buffer, at, text.length).set(text);
      const status = module.site_request();
      return { status, text: answer() };
    },
    // The state with the engines' next task taken, or null when there is none.
    take: () => (module.site_take() ? answer() : null),
    // Runs the task taken; the state after it.
    run() {
      module.site_run();
      return answer();
    },
    memoryBytes: () => memory.buffer.byteLength,
    // After a trap: whether the module lacked memory, that is, could not
    // now grow by an engine's table (160 MiB).
    outOfMemory() {
      try {
        memory.grow(2560);
        return false;
      } catch {
        return true;
      }
    },
  };
}
