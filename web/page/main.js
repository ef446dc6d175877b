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
const REVIEW_NOTE = 'The game is being reviewed: your click was not taken. Wait for it or cancel it.';
const MARK_SIGN = { mistake: '?', blunder: '??', 'missed win': '??' };

let id = null;
let state = null;
let view = null; // the number of moves on view; null follows the game

const board = new Board($('board'), pick);

function say(text) {
  $('message').textContent = text;
}

const moveCount = () => (state ? state.moves.length : 0);
const reviewing = () => Boolean(state && state.review && state.review.running);
// The finished review of the game as it stands, or null.
const review = () => (state && state.review && !state.review.running ? state.review : null);

// The review's view of the position after `ply` moves: the engine's search of it.
function reviewedView(ply) {
  const r = review();
  if (!r) return null;
  if (ply < r.moves.length) return r.moves[ply];
  return ply === moveCount() ? r.after : null;
}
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
  if (reviewing()) return say(REVIEW_NOTE);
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
  if (reviewing()) return `${past}Reviewing the game with the engine…`;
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

// What the review says of the position on view and of the move played there.
function suggestionText(ply) {
  const view = reviewedView(ply);
  if (!view || !view.best) return '';
  const [x, y] = view.best;
  const depth = view.depth ? `, depth ${view.depth}` : '';
  const score = view.score === null ? 'no score' : scoreText(view.score);
  let text = `${review().engine} would play ${cellName(x, y)} here (${score}${depth}).`;
  const next = review().moves[ply];
  if (ply < moveCount() && next) {
    const [px, py] = state.moves[ply];
    if (px === x && py === y) text += ' It was played.';
    else if (next.mark === 'mistake') text += ` ${cellName(px, py)} was played: a mistake, it gave away ${next.swing}.`;
    else if (next.mark === 'blunder') text += ` ${cellName(px, py)} was played: a blunder, after it the other side wins by force.`;
    else if (next.mark === 'missed win') text += ` ${cellName(px, py)} was played: it missed a forced win.`;
    else text += ` ${cellName(px, py)} was played.`;
  }
  return text;
}

function renderReview() {
  const running = reviewing();
  $('review').hidden = !running;
  if (running) {
    const { done, total } = state.review;
    $('review-bar').max = Math.max(total, 1);
    $('review-bar').value = done;
    $('review-text').textContent = `Position ${done} of ${total}`;
  }
  $('review-start').disabled = !state || state.busy || moveCount() === 0 ||
    (state.mode === 'engines' && !state.paused && !state.over);
}

function setView(ply) {
  if (!state) return;
  view = ply >= moveCount() ? null : Math.max(0, ply);
  render();
}

function render() {
  const ply = shownPly();
  const moves = state.moves.slice(0, ply);
  const suggested = reviewedView(ply);
  board.draw(moves, {
    win: ply === moveCount() && state.win ? state.win : [],
    numbers: $('numbers').checked,
    nextColor: mayPlay(ply) ? COLOURS[ply % 2] : null,
    suggestion: suggested && suggested.best,
  });
  $('suggestion').textContent = suggestionText(ply);
  const status = $('status');
  status.textContent = statusText(ply);
  status.className = reviewing() ? 'thinking' : state.over ? 'over' : state.busy ? 'thinking' : '';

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
    const reviewed = review() && review().moves[i];
    if (reviewed && reviewed.mark) {
      const sign = document.createElement('span');
      sign.className = 'mark';
      sign.textContent = MARK_SIGN[reviewed.mark];
      item.append(sign);
      item.classList.add('marked');
      item.dataset.mark = reviewed.mark;
      item.title = reviewed.mark === 'mistake' ? `mistake: gave away ${reviewed.swing}` : reviewed.mark;
    }
    item.addEventListener('click', () => setView(i + 1));
    return item;
  }));
  list.querySelector('.current')?.scrollIntoView({ block: 'nearest' });
  if (review()) {
    // Every move's point: the engine's view of the position after it.
    const points = state.moves.map((_, i) => {
      const v = reviewedView(i + 1);
      return v && v.score !== null ? { depth: v.depth, score: v.score } : null;
    });
    drawGraph($('graph'), points, ply, describe, setView, review().moves.map((m) => m.mark));
  } else {
    drawGraph($('graph'), state.evaluations, ply, describe, setView);
  }
  renderReview();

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
  if (!next.busy && [BUSY_NOTE, REVIEW_NOTE].includes($('message').textContent)) say('');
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
$('review-start').addEventListener('click', () => action('review'));
$('review-cancel').addEventListener('click', () => action('review/cancel'));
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
