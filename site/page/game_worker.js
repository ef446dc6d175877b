// The worker of the in-browser build: the game module, answering the
// page's requests and running the engines' tasks one at a time. The state
// goes to the page when a task starts (the engines are busy) and when it
// ends; requests that come during a task are answered after it. A fault of
// the module (a trap: out of memory, or a fault of its own) leaves it
// unusable: the page is told why, and this worker answers nothing more.
import { loadGame } from './game_module.js';

const queue = [];
let game = null;
let pumping = false;
let faulted = false;

self.onmessage = ({ data }) => {
  if (faulted) return;
  queue.push(data);
  if (game) serve();
};

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

function fault(error) {
  faulted = true;
  queue.length = 0;
  const why = game && game.outOfMemory()
    ? 'The engine ran out of memory: close other tabs or apps, then play on or press New game.'
    : `The engine stopped with a fault (${error.message || error}): play on or press New game to start it again.`;
  self.postMessage({ fault: why });
}

async function serve() {
  if (pumping || faulted) return;
  pumping = true;
  try {
    for (;;) {
      while (queue.length > 0) {
        const { re, action, body } = queue.shift();
        const answer = game.request(action, body);
        self.postMessage({ re, ...answer });
      }
      const busy = game.take();
      if (!busy) break;
      self.postMessage({ state: busy });
      self.postMessage({ state: game.run() });
      // Requests that came meanwhile are in the message queue.
      await nextTurn();
    }
  } catch (error) {
    fault(error);
  }
  pumping = false;
}

try {
  const response = await fetch(new URL('./vorlane-site.wasm', import.meta.url));
  game = await loadGame(await response.arrayBuffer(), (state) => self.postMessage({ state }));
  serve();
} catch (error) {
  fault(error);
}
