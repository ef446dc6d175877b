// Talk to the game in this browser: the in-browser build's stand-in for the
// web board's api.js, with the same functions and answers. The game module
// runs in a worker (game_worker.js), which answers requests between the
// engines' tasks; a search cannot be cut short inside it, so a new game,
// leaving, or cancelling a review while the engines work ends the worker,
// as the server ends an engine process, and starts another. A worker whose
// module faulted (out of memory, say) is ended too: every request waiting
// on it fails with the worker's words, and the game on view goes on in a
// new worker, once on its own and again at the person's next request.
import { sgfOf } from './sgf.js';

let worker = null;
let gameId = null;
let latest = null; // the last state the worker sent
// Versions go on from one worker to the next, so that the page takes the
// new worker's states as newer than the last one's.
let versionBase = 0;
let lastVersion = 0;
let waiting = []; // polls waiting for a newer state
const answers = new Map();
let nextRequest = 1;
// After a fault: the game on view then, its words while no worker has
// taken its place, and whether the worker running is one that puts a game
// back (which is not retried if it faults too).
let kept = null;
let broken = null;
let restoring = false;

// Works offline after the first visit, and can be installed.
if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});

function wakePolls(error) {
  const woken = waiting;
  waiting = [];
  for (const wake of woken) wake(error);
}

function startWorker() {
  broken = null;
  worker = new Worker(new URL('./game_worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.state) {
      latest = numbered(JSON.parse(data.state));
      if (!latest.busy) restoring = false;
      wakePolls();
    }
    if (data.re) {
      answers.get(data.re)(data);
      answers.delete(data.re);
    }
    if (data.fault) faulted(data.fault);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    faulted(`The engine stopped with a fault (${event.message}): play on or press New game to start it again.`);
  };
}

function faultError(why) {
  const error = new Error(why);
  error.status = 500;
  error.fault = true;
  return error;
}

function faulted(why) {
  const again = restoring;
  if (latest && !again) {
    const { moves, names, rule } = latest;
    kept = { setup: setupWith({}), game: { moves, names, rule } };
  }
  stopWorker({ status: 500, text: JSON.stringify({ error: why }) });
  broken = why;
  wakePolls(faultError(why));
  if (kept && !again) putBack().catch(() => {});
}

// The game kept at the last fault, in a new worker.
async function putBack() {
  restoring = true;
  const { setup, game } = kept;
  let state = await restart(setup);
  if (game.moves.length > 0) state = opened(await ask('sgf', sgfOf(game)));
  latest = state;
  return state;
}

function numbered(state) {
  if (state && typeof state.version === 'number') {
    state.version += versionBase;
    lastVersion = Math.max(lastVersion, state.version);
  }
  return state;
}

// Ends the worker; the requests it had not answered get `answer`.
function stopWorker(answer = { status: 404, text: JSON.stringify({ error: 'this game has ended' }) }) {
  if (worker) worker.terminate();
  worker = null;
  latest = null;
  versionBase = lastVersion + 1;
  for (const settle of answers.values()) settle(answer);
  answers.clear();
}

function ask(action, body = '') {
  if (!worker) startWorker();
  const re = nextRequest++;
  return new Promise((resolve) => {
    answers.set(re, resolve);
    worker.postMessage({ re, action, body });
  });
}

// The answer's JSON, or an Error with its status and the game's one line.
function opened({ status, text }) {
  let data = null;
  try {
    data = JSON.parse(text);
  } catch {
    data = text;
  }
  numbered(data);
  if (status >= 400) {
    const error = new Error((data && data.error) || `the game answered ${status}`);
    error.status = status;
    throw error;
  }
  return data;
}

function noSuchGame() {
  const error = new Error('no such game (a game ends when its page closes)');
  error.status = 404;
  throw error;
}

const randomId = () => Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');

// True while the engines may be searching inside the worker, which then
// answers nothing until the search ends. Starting and taking back are short.
const searching = () => Boolean(latest && latest.busy && ['thinking', 'reviewing', 'hinting'].includes(latest.work));

// A game of the setup in a fresh worker, the engines' work in the last one dropped.
async function restart(setup) {
  stopWorker();
  return opened(await ask('open', JSON.stringify(setup)));
}

export async function openGame(setup) {
  if (searching()) stopWorker();
  kept = null;
  const state = opened(await ask('open', JSON.stringify(setup)));
  gameId = randomId();
  latest = state;
  return { ...state, id: gameId };
}

// The state once its version is past `after`, or after `waitMs`.
export async function poll(id, after, waitMs) {
  if (id !== gameId) noSuchGame();
  if (broken) throw faultError(broken);
  if (!latest || latest.version <= after) {
    await new Promise((resolve, reject) => {
      const timer = setTimeout(resolve, waitMs);
      waiting.push((error) => {
        clearTimeout(timer);
        if (error) reject(error);
        else resolve();
      });
    });
  }
  if (id !== gameId || !latest) noSuchGame();
  return latest;
}

// The setup of the game there, with the request's changes.
function setupWith(body) {
  const { mode, human, rule, thinkingMs } = latest || kept.setup;
  return { mode, human, rule, thinkingMs, ...body };
}

export async function act(id, action, body = {}) {
  if (id !== gameId) noSuchGame();
  if (action === 'leave') {
    stopWorker();
    gameId = null;
    kept = null;
    return { closed: true };
  }
  // A new game does not wait for a game being put back.
  if ((broken || restoring) && action === 'new') {
    restoring = true;
    return restart(setupWith(body));
  }
  if (broken) await putBack();
  if (searching() && action === 'new') return restart(setupWith(body));
  if (searching() && action === 'review/cancel') {
    // The game as it was, in a new worker.
    const { moves, names, rule } = latest;
    await restart(setupWith({}));
    return opened(await ask('sgf', sgfOf({ moves, names, rule })));
  }
  return opened(await ask(action, JSON.stringify(body)));
}

export async function sgfText(id) {
  if (id !== gameId) noSuchGame();
  if (broken) await putBack();
  return opened(await ask('record'));
}

export async function loadSgf(id, text) {
  if (id !== gameId) noSuchGame();
  if (broken) await restart(setupWith({}));
  if (searching()) await restart(setupWith({}));
  return opened(await ask('sgf', text));
}
