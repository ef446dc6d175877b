// The page: one game of this tab on the server, shown as it changes. The
// server holds the game; the page keeps only which move is on view, asks
// for each change with a long poll, and sends what the person does.
import * as api from './api.js';
import { Board, cellName } from './board.js';
import { drawGraph, scoreText } from './graph.js';

const $ = (id) => document.getElementById(id);
const COLOURS = ['black', 'white'];
const POLL_MS = 10000;
const BUSY_NOTE = 'The engine is thinking: your click was not taken. Wait for its move.';

let id = null;
let state = null;
let view = null; // the number of moves on view; null follows the game

const board = new Board($('board'), pick);

function say(text) {
  $('message').textContent = text;
}

const moveCount = () => (state ? state.moves.length : 0);
const shownPly = () => (view === null ? moveCount() : Math.min(view, moveCount()));

// Whether the person may place a stone on the position after `ply` moves.
function mayPlay(ply) {
  if (!state || state.busy || state.mode === 'engines') return false;
  if (state.over && ply === moveCount()) return false;
  return state.mode === 'free' || ply % 2 === state.human;
}

async function pick(x, y) {
  if (!state) return;
  const ply = shownPly();
  if (state.busy) return say(BUSY_NOTE);
  if (state.mode === 'engines') return say('The engines play this game: start another to play.');
  if (!mayPlay(ply)) return say(state.over && ply === moveCount() ? 'The game is over.' : "It is the engine's turn.");
  const body = { x, y };
  if (ply < moveCount()) body.at = ply;
  try {
    const next = await api.act(id, 'move', body);
    view = null;
    say('');
    show(next);
  } catch (error) {
    say(error.message);
  }
}

function resultWords() {
  if (state.result === 'Draw') return 'Draw.';
  if (!state.result) return '';
  return state.result.startsWith('B') ? 'Black wins.' : 'White wins.';
}

function statusText(ply) {
  const past = ply < moveCount() ? `Move ${ply} of ${moveCount()} on view. ` : '';
  if (state.over) return `${past}${resultWords()} ${state.ending}`;
  if (state.busy && state.starting) return `${past}Starting the engine…`;
  if (state.busy) {
    const p = state.thinking >= 0 ? state.thinking : moveCount() % 2;
    return `${past}${state.names[p]} (${COLOURS[p]}) is thinking…`;
  }
  const toMove = COLOURS[moveCount() % 2];
  if (state.mode === 'engines') return `${past}${state.paused ? 'Paused' : 'Watching'}: ${toMove} to move.`;
  if (state.mode === 'free') return `${past}${toMove[0].toUpperCase()}${toMove.slice(1)} to move.`;
  return ply % 2 === state.human ? `${past}Your move (${COLOURS[state.human]}).` : `${past}The engine's move.`;
}

function describe(ply) {
  const [x, y] = state.moves[ply - 1];
  return `${ply}. ${COLOURS[(ply - 1) % 2]} ${cellName(x, y)}`;
}

function setView(ply) {
  if (!state) return;
  view = ply >= moveCount() ? null : Math.max(0, ply);
  render();
}

function render() {
  const ply = shownPly();
  const moves = state.moves.slice(0, ply);
  board.draw(moves, {
    win: ply === moveCount() && state.win ? state.win : [],
    numbers: $('numbers').checked,
    nextColor: mayPlay(ply) ? COLOURS[ply % 2] : null,
  });
  const status = $('status');
  status.textContent = statusText(ply);
  status.className = state.over ? 'over' : state.busy ? 'thinking' : '';

  $('players').replaceChildren(...[0, 1].map((p) => {
    const line = document.createElement('span');
    line.className = `player ${COLOURS[p]}`;
    line.textContent = state.names[p];
    return line;
  }));
  $('thinking').textContent = state.busy && state.thinking >= 0 ? 'thinking…' : '';
  $('depths').replaceChildren(...state.depths.slice(-8).map((d) => {
    const item = document.createElement('li');
    item.textContent = d.text;
    return item;
  }));

  const list = $('moves');
  list.replaceChildren(...state.moves.map((_, i) => {
    const item = document.createElement('li');
    const [x, y] = state.moves[i];
    item.textContent = i % 2 === 0 ? `${i / 2 + 1}. ${cellName(x, y)}` : cellName(x, y);
    item.dataset.ply = i + 1;
    item.className = `${COLOURS[i % 2]}${i + 1 === ply ? ' current' : ''}`;
    const e = state.evaluations[i];
    if (e) item.title = `${scoreText(e.score)}, depth ${e.depth}`;
    item.addEventListener('click', () => setView(i + 1));
    return item;
  }));
  list.querySelector('.current')?.scrollIntoView({ block: 'nearest' });
  drawGraph($('graph'), state.evaluations, ply, describe, setView);

  const human = state.mode === 'human';
  $('undo').disabled = state.busy || state.mode === 'engines' || moveCount() === 0;
  $('swap').disabled = state.busy || !human || state.over;
  $('pause').disabled = state.mode !== 'engines' || state.over;
  $('pause').textContent = state.paused ? 'Resume' : 'Pause';
  $('mode').value = human ? `human-${state.human}` : state.mode;
  $('rule').value = String(state.rule);
  $('time').value = String(state.thinkingMs);
  $('note').textContent = state.note;
}

function show(next) {
  if (state && next.version < state.version) return;
  // The note on a refused click holds only while the engine thinks.
  if (!next.busy && $('message').textContent === BUSY_NOTE) say('');
  state = next;
  render();
}

async function follow(gameId) {
  while (id === gameId) {
    try {
      const next = await api.poll(gameId, state ? state.version : -1, POLL_MS);
      if (id === gameId) show(next);
    } catch (error) {
      if (error.status === 404) {
        id = null;
        $('status').textContent = 'This game has ended (idle too long, or the server restarted). Press New game.';
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  }
}

function chosenSetup() {
  const mode = $('mode').value;
  return {
    mode: mode.startsWith('human') ? 'human' : mode,
    human: mode === 'human-1' ? 1 : 0,
    rule: Number($('rule').value),
    thinkingMs: Number($('time').value),
  };
}

async function newGame() {
  say('');
  view = null;
  try {
    if (id) {
      show(await api.act(id, 'new', chosenSetup()));
      return;
    }
    const next = await api.openGame(chosenSetup());
    id = next.id;
    state = null;
    show(next);
    follow(id);
  } catch (error) {
    $('status').textContent = error.message;
    say(error.message);
  }
}

async function action(name, body) {
  try {
    say('');
    show(await api.act(id, name, body));
  } catch (error) {
    say(error.message);
  }
}

async function download() {
  try {
    const text = await api.sgfText(id);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-go-sgf' }));
    link.download = `vorlane-${new Date().toISOString().slice(0, 16).replace(/[-:T]/g, '')}.sgf`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  } catch (error) {
    say(error.message);
  }
}

async function load(file) {
  if (file.size > 64 * 1024) return say(`Cannot load ${file.name}: it is over 64 KiB.`);
  try {
    const next = await api.loadSgf(id, await file.text());
    view = null;
    say('');
    show(next);
  } catch (error) {
    say(`Cannot load ${file.name}: ${error.message}.`);
  }
}

$('new').addEventListener('click', newGame);
$('mode').addEventListener('change', newGame);
$('rule').addEventListener('change', newGame);
$('time').addEventListener('change', () => action('time', { thinkingMs: Number($('time').value) }));
$('undo').addEventListener('click', () => { view = null; action('undo'); });
$('swap').addEventListener('click', () => action('swap'));
$('pause').addEventListener('click', () => action('pause', { paused: !state.paused }));
$('numbers').addEventListener('change', () => state && render());
$('first').addEventListener('click', () => setView(0));
$('back').addEventListener('click', () => setView(shownPly() - 1));
$('forward').addEventListener('click', () => setView(shownPly() + 1));
$('last').addEventListener('click', () => setView(moveCount()));
$('download').addEventListener('click', download);
$('load').addEventListener('change', (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (file) load(file);
});
document.addEventListener('keydown', (event) => {
  if (!state || event.target.closest('select, input')) return;
  const to = { ArrowLeft: shownPly() - 1, ArrowRight: shownPly() + 1, Home: 0, End: moveCount() }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  setView(to);
});
window.addEventListener('pagehide', () => id && api.leave(id));

newGame();
