// The worker of the in-browser build: the game module, answering the
// page's requests and running the engines' tasks one at a time. The state
// goes to the page when a task starts (the engines are busy) and when it
// ends; requests that come during a task are answered after it.
import { loadGame } from './game_module.js';

const queue = [];
let game = null;
let pumping = false;

self.onmessage = ({ data }) => {
  queue.push(data);
  if (game) serve();
};

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

async function serve() {
  if (pumping) return;
  pumping = true;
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
  pumping = false;
}

const response = await fetch(new URL('./vorlane-site.wasm', import.meta.url));
game = await loadGame(await response.arrayBuffer());
serve();
