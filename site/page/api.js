// Talk to the game in this browser: the in-browser build's stand-in for the
// web board's api.js, with the same functions and answers. The game module
// runs in a worker (game_worker.js), which answers requests between the
// engines' tasks; a search cannot be cut short inside it, so a new game,
// leaving, or cancelling a review while the engines work ends the worker,
// as the server ends an engine process, and starts another.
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

// Works offline after the first visit, and can be installed.
if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});

function startWorker() {
  worker = new Worker(new URL('./game_worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.state) {
      latest = numbered(JSON.parse(data.state));
      const woken = waiting;
      waiting = [];
      for (const wake of woken) wake();
    }
    if (data.re) {
      answers.get(data.re)(data);
      answers.delete(data.re);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const settle of answers.values()) settle({ status: 500, text: JSON.stringify({ error: `the game stopped: ${event.message}` }) });
    answers.clear();
  };
}

function numbered(state) {
  if (state && typeof state.version === 'number') {
    state.version += versionBase;
    lastVersion = Math.max(lastVersion, state.version);
  }
  return state;
}

function stopWorker() {
  if (worker) worker.terminate();
  worker = null;
  latest = null;
  versionBase = lastVersion + 1;
  for (const settle of answers.values()) settle({ status: 404, text: JSON.stringify({ error: 'this game has ended' }) });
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
  const state = opened(await ask('open', JSON.stringify(setup)));
  gameId = randomId();
  latest = state;
  return { ...state, id: gameId };
}

// The state once its version is past `after`, or after `waitMs`.
export async function poll(id, after, waitMs) {
  if (id !== gameId) noSuchGame();
  if (!latest || latest.version <= after) {
    await new Promise((resolve) => {
      const timer = setTimeout(resolve, waitMs);
      waiting.push(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  }
  if (id !== gameId || !latest) noSuchGame();
  return latest;
}

// The setup of the game there, with the request's changes.
function setupWith(body) {
  const { mode, human, rule, thinkingMs } = latest;
  return { mode, human, rule, thinkingMs, ...body };
}

export async function act(id, action, body = {}) {
  if (id !== gameId) noSuchGame();
  if (action === 'leave') {
    stopWorker();
    gameId = null;
    return { closed: true };
  }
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
  return opened(await ask('record'));
}

export async function loadSgf(id, text) {
  if (id !== gameId) noSuchGame();
  if (searching()) await restart(setupWith({}));
  return opened(await ask('sgf', text));
}
