// The page: one game of this tab on the server, shown as it changes. The
// server holds the game; the page keeps which move is on view, asks for
// each change with a long poll, and sends what the person does. The browser
// keeps the game's id and moves, so that a reload finds the game again, and
// the games left for another in its recent list.
import * as api from './api.js';
import { Board } from './board.js';
import { drawGraph } from './graph.js';
import { cellName, COLOURS, moveDescription, moveLabel } from './moves.js';
import { buttonReasons, clickRefusal, nextColour, reviewing } from './controls.js';
import { statusText } from './status.js';
import { keyAction, placeOf } from './keys.js';
import { blackShare, depthNote, linesOnView, positionScore, searchOf } from './score_text.js';
import { currentGame, forgetRecent, keepRecent, recentGames, recordOf, recordSummary, saveCurrent } from './saved_games.js';
import { sgfOf } from './sgf.js';

const $ = (id) => document.getElementById(id);
const POLL_MS = 10000;
const BUTTONS = {
  undo: { id: 'undo', title: 'Take back to your own last stone' },
  swap: { id: 'swap', title: 'The engine takes over your side' },
  pause: { id: 'pause', title: 'Stop the engines after the move they are making' },
  review: { id: 'review-start', title: 'The engine looks at every position of the game' },
  hint: { id: 'hint', title: "The engine's move for the position on view, at the time per move" },
};
const MARK_SIGN = { inaccuracy: '?!', mistake: '?', blunder: '??', 'missed win': '??', 'losing move': '??' };

let id = null;
let state = null;
let view = null; // the number of moves on view; null follows the game
let staleNote = null; // the note the person stepped away from
let waitNote = null; // a refused click's text that holds only while the engines work

const board = new Board($('board'), pick, (x, y) => say(`Tap ${cellName(x, y)} again to place the stone.`));

// A browser that keeps nothing (storage off) still plays; it only forgets.
function storageOf(get) {
  try {
    return get();
  } catch {
    return { getItem: () => null, setItem: () => {}, removeItem: () => {} };
  }
}
// The browser's, for every tab (the recent games), and the tab's own (its game).
const storage = storageOf(() => window.localStorage);
const tab = storageOf(() => window.sessionStorage);

function say(text) {
  $('message').textContent = text;
}

const moveCount = () => (state ? state.moves.length : 0);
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

// A move on its way: a second click before its answer (a double click)
// is no move, where it would be judged after the engine's reply.
let moving = false;

async function pick(x, y) {
  if (moving) return;
  const ply = shownPly();
  const why = clickRefusal(state, ply);
  if (why) {
    waitNote = why.wait ? why.text : null;
    return say(why.text);
  }
  const body = { x, y };
  if (ply < moveCount()) body.at = ply;
  moving = true;
  try {
    // Playing on from an earlier position drops the later moves: keep them.
    if (body.at !== undefined) keepGameLeft();
    const next = await api.act(id, 'move', body);
    view = null;
    say('');
    show(next);
  } catch (error) {
    say(error.message);
  } finally {
    moving = false;
  }
}

const describe = (ply) => moveDescription(ply, state.moves[ply - 1]);

// "a mistake, it cost 15 % of its expected result".
function markWords(move) {
  const article = move.mark === 'inaccuracy' ? 'an' : 'a';
  const cost = move.cost === null ? '' : `, it cost ${Math.round(move.cost * 100)} % of its expected result`;
  return `${article} ${move.mark}${cost}`;
}

// "Black: accuracy 94, 1 inaccuracy. White: accuracy 75, 1 losing move."
function accuracyText() {
  if (!review() || !review().players) return '';
  const counts = [['inaccuracies', 'inaccuracy'], ['mistakes', 'mistake'], ['blunders', 'blunder'],
    ['missedWins', 'missed win'], ['losingMoves', 'losing move']];
  return review().players.map((p, player) => {
    const parts = p.accuracy === null ? [] : [`accuracy ${Math.round(p.accuracy)}`];
    for (const [key, name] of counts)
      if (p[key] > 0) parts.push(`${p[key]} ${p[key] > 1 ? (name === 'inaccuracy' ? 'inaccuracies' : `${name}s`) : name}`);
    return `${COLOURS[player][0].toUpperCase()}${COLOURS[player].slice(1)}: ${parts.join(', ') || 'no move reviewed'}.`;
  }).join(' ');
}

// What the review says of the position on view and of the move played there.
function suggestionText(ply) {
  const seen = reviewedView(ply);
  if (!seen || !seen.best) return '';
  const [x, y] = seen.best;
  const depth = seen.depth ? `, depth ${seen.depth}` : '';
  const score = seen.reading ? seen.reading.words : 'no score';
  let text = `${review().engine} would play ${cellName(x, y)} here (${score}${depth}).`;
  const next = review().moves[ply];
  if (ply < moveCount() && next) {
    const [px, py] = state.moves[ply];
    const played = moveLabel(ply + 1, [px, py]);
    if (px === x && py === y) text += ' It was played.';
    else if (['inaccuracy', 'mistake', 'blunder'].includes(next.mark))
      text += ` ${played} was played: ${markWords(next)}.`;
    else if (next.mark === 'losing move') text += ` ${played} was played: the losing move, after it the other side wins by force.`;
    else if (next.mark === 'missed win') text += ` ${played} was played: it missed a forced win.`;
    else text += ` ${played} was played.`;
  }
  return text;
}

// The hint for the position after `ply` moves, once found, or null.
function hintAt(ply) {
  const h = state.hint;
  return h && !h.running && h.at === ply ? h : null;
}

function hintText(ply) {
  const h = hintAt(ply);
  if (!h) return '';
  if (!h.best) return `No hint: the engine ${h.failure}.`;
  const seen = h.reading;
  const score = seen ? `${seen.words}, depth ${seen.depth}` : 'no score';
  return `Hint: ${cellName(...h.best)} (${score}).`;
}

function renderReview() {
  const running = reviewing(state);
  $('review').hidden = !running;
  if (running) {
    const { done, total } = state.review;
    $('review-bar').max = Math.max(total, 1);
    $('review-bar').value = done;
    $('review-text').textContent = `Position ${done} of ${total}`;
  }
}

function setView(ply) {
  if (!state) return;
  // Stepping through the moves leaves the last event's note behind.
  if (ply !== shownPly()) staleNote = state.note;
  view = ply >= moveCount() ? null : Math.max(0, ply);
  render();
}

// The core's reading of the position after each move, black's side: the
// review's view of it, or the engine's search that chose it.
const moveScores = () => state.positions.slice(1).map((p) => p.reading);

// The engine panel speaks of the position on view: the search of it, or of
// the move played there, or, for another move, its score on record.
function renderEngine(ply) {
  const searchOnView = linesOnView(state, ply);
  $('thinking').textContent = state.busy && state.thinking >= 0 && searchOnView ? 'thinking…' : '';
  if (!searchOnView) {
    const e = ply > 0 ? moveScores()[ply - 1] : null;
    const label = ply > 0 ? `${moveLabel(ply, state.moves[ply - 1])}: ` : '';
    $('engine-score').textContent = ply === 0 ? '' : `${label}${e ? `${e.words} (depth ${e.depth})` : 'no engine score'}`;
    $('depths').replaceChildren();
    return;
  }
  const { index, hint, reading: live } = searchOf(state);
  const label = hint ? 'Hint' : index < moveCount() ? moveLabel(index + 1, state.moves[index]) : `Move ${index + 1}`;
  $('engine-score').textContent = live
    ? `${label}: ${live.words} (${depthNote(live)})`
    : '';
  $('depths').replaceChildren(...state.depths.slice(-8).map((d) => {
    const item = document.createElement('li');
    item.textContent = d.text;
    return item;
  }));
}

// The bar: black's expected result in the position on view, as the core reads it.
function renderBar(scores, ply) {
  const search = searchOf(state);
  const thinkingHere = state.thinking >= 0 && ply === moveCount() && !review() && search && !search.hint &&
    search.index === moveCount();
  const reading = positionScore(scores, ply, thinkingHere ? search.reading : null);
  const bar = $('eval-bar');
  if (reading === null) {
    bar.removeAttribute('data-score');
    bar.removeAttribute('aria-valuenow');
    bar.title = 'No score yet';
  } else {
    bar.dataset.score = reading.score;
    bar.setAttribute('aria-valuenow', (2 * reading.expected - 1).toFixed(2));
    bar.title = `Black's side: ${reading.words}`;
  }
  bar.setAttribute('aria-valuetext', bar.title);
  bar.style.setProperty('--black-share', `${100 * blackShare(reading)}%`);
}

// Keeps the current move in sight inside the list's own box: the page
// itself never scrolls under the person.
function keepInSight(list, item) {
  if (!item) return;
  const top = item.offsetTop;
  const bottom = top + item.offsetHeight;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
}

function renderMoves(ply) {
  const list = $('moves');
  const evaluations = moveScores();
  list.replaceChildren(...state.moves.map((move, i) => {
    const item = document.createElement('li');
    item.textContent = moveLabel(i + 1, move);
    item.dataset.ply = i + 1;
    item.className = `${COLOURS[i % 2]}${i + 1 === ply ? ' current' : ''}`;
    const e = evaluations[i];
    if (e) item.title = `${e.words}, depth ${e.depth}`;
    const reviewed = review() && review().moves[i];
    if (reviewed && reviewed.mark) {
      const sign = document.createElement('span');
      sign.className = 'mark';
      sign.textContent = MARK_SIGN[reviewed.mark];
      item.append(sign);
      item.classList.add('marked');
      item.dataset.mark = reviewed.mark;
      item.title = ['inaccuracy', 'mistake', 'blunder'].includes(reviewed.mark) ? markWords(reviewed) : reviewed.mark;
    }
    item.addEventListener('click', () => setView(i + 1));
    return item;
  }));
  keepInSight(list, list.querySelector('.current'));
}

function render() {
  const ply = shownPly();
  const suggested = reviewedView(ply);
  board.draw(state.moves.slice(0, ply), {
    win: ply === moveCount() && state.win ? state.win : [],
    numbers: $('numbers').checked,
    nextColor: nextColour(state, ply),
    suggestion: suggested && suggested.best,
    hint: hintAt(ply) && hintAt(ply).best,
  });
  const comment = state.notes && ply > 0 && !review() ? state.notes[ply - 1] : '';
  $('suggestion').textContent = [hintText(ply), suggestionText(ply) || comment].filter(Boolean).join(' ');
  const status = $('status');
  status.textContent = statusText(state, ply);
  status.className = reviewing(state) || state.busy ? 'thinking' : state.over ? 'over' : '';

  $('players').replaceChildren(...[0, 1].map((p) => {
    const line = document.createElement('span');
    line.className = `player ${COLOURS[p]}`;
    line.textContent = state.names[p];
    return line;
  }));
  renderEngine(ply);
  renderMoves(ply);
  const scores = moveScores();
  const marks = review() ? review().moves.map((m) => m.mark) : [];
  drawGraph($('graph'), scores, ply, describe, setView, marks);
  renderBar(scores, ply);
  renderReview();
  $('accuracy').textContent = accuracyText();

  // A button that cannot act says why on hover.
  const reasons = buttonReasons(state, ply);
  for (const [name, button] of Object.entries(BUTTONS)) {
    const why = reasons[name];
    $(button.id).disabled = why !== '';
    $(button.id).title = why || button.title;
  }
  $('download').disabled = false;
  $('pause').textContent = state.paused ? (state.thinking >= 0 ? 'Pausing…' : 'Resume') : 'Pause';
  showSetup(state);
  // A note on what happened last shows until the person steps away from it;
  // a new one shows again.
  if (state.note !== staleNote) staleNote = null;
  $('note').textContent = staleNote === null ? state.note : '';
}

function showSetup(setup) {
  $('mode').value = setup.mode === 'human' ? `human-${setup.human}` : setup.mode;
  $('rule').value = String(setup.rule);
  $('time').value = String(setup.thinkingMs);
}

function show(next) {
  if (state && next.version < state.version) return;
  // The note on a refused click holds only while the engine thinks.
  if (!next.busy && waitNote !== null && $('message').textContent === waitNote) say('');
  // A stone played, by either side, is told to a screen reader.
  const played = next.moves.length;
  if (state && played > state.moves.length) $('announce').textContent = moveDescription(played, next.moves[played - 1]);
  state = next;
  saveCurrent(tab, recordOf(id, state));
  render();
}

// A new game of the tab.
function attach(gameId, first) {
  id = gameId;
  state = null;
  view = null;
  show(first);
  follow(gameId);
}

async function follow(gameId) {
  while (id === gameId) {
    try {
      const next = await api.poll(gameId, state ? state.version : -1, POLL_MS);
      if (id === gameId) show(next);
    } catch (error) {
      if (error.status === 404 && id === gameId) {
        // The server lost the game (idle too long, or restarted): play on from its moves.
        id = null;
        const saved = currentGame(tab, storage);
        await (saved ? rebuild(saved) : newGame());
        return;
      }
      // Said until the game answers again; a fault of the engines stays said.
      if (id === gameId) $('status').textContent = error.message;
      if (error.fault) say(error.message);
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  }
}

// The state once the engines have let go of the game replaced (or started).
async function settled(gameId, next) {
  let latest = next;
  while (latest.busy) latest = await api.poll(gameId, latest.version, POLL_MS);
  return latest;
}

// A game the server no longer has, opened anew from the moves the browser
// kept. A move the engine still owed an answer to is played again, so that
// it answers.
async function rebuild(saved) {
  $('status').textContent = 'Opening the game again…';
  try {
    const opened = await openWhenFree(saved.setup);
    const gameId = opened.id;
    const { moves } = saved;
    const owed = saved.setup.mode === 'human' && moves.length % 2 !== saved.setup.human;
    const loaded = owed ? moves.slice(0, -1) : moves;
    let next = opened;
    if (loaded.length > 0)
      next = await api.loadSgf(gameId, sgfOf({ moves: loaded, names: saved.names, rule: saved.setup.rule }));
    if (owed) {
      await settled(gameId, next);
      const [x, y] = moves[moves.length - 1];
      next = await api.act(gameId, 'move', { x, y });
    }
    // A loaded engine game waits to be resumed; one that was running goes on.
    if (saved.paused === false && next.paused && !next.over) next = await api.act(gameId, 'pause', { paused: false });
    attach(gameId, next);
  } catch (error) {
    $('status').textContent = `The game could not be opened again: ${error.message}. Press New game.`;
  }
}

// A new game on the server; when all its games are in use, tries again
// when the server says, and says so meanwhile.
async function openWhenFree(setup) {
  for (;;) {
    try {
      return await api.openGame(setup);
    } catch (error) {
      if (error.status !== 503) throw error;
      const seconds = error.retryAfter || 10;
      $('status').textContent = `${error.message}. Trying again in ${seconds} s…`;
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    }
  }
}

// The game this browser had on the board: the server's if it still holds
// it, else rebuilt; a browser with none starts one.
async function start() {
  const saved = currentGame(tab, storage);
  // Left when the page was, and back on the board now.
  if (saved) forgetRecent(storage, saved);
  renderRecent();
  if (!saved) return newGame();
  showSetup(saved.setup);
  try {
    attach(saved.id, await api.poll(saved.id, -1, 0));
  } catch (error) {
    if (error.status === 404) return rebuild(saved);
    $('status').textContent = error.message;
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

// The game on the board goes to the recent games before another replaces it.
function keepGameLeft() {
  if (!state || moveCount() === 0) return;
  keepRecent(storage, recordOf(id, state));
  renderRecent();
}

async function newGame() {
  say('');
  keepGameLeft();
  try {
    if (id) {
      try {
        view = null;
        show(await api.act(id, 'new', chosenSetup()));
        return;
      } catch (error) {
        if (error.status !== 404) throw error;
        id = null; // the server lost it: a game of its own then
      }
    }
    const opened = await openWhenFree(chosenSetup());
    attach(opened.id, opened);
  } catch (error) {
    $('status').textContent = error.message;
    say(error.message);
  }
}

// Sends a request of the person; false when it was refused (and said so).
async function action(name, body) {
  try {
    say('');
    show(await api.act(id, name, body));
    return true;
  } catch (error) {
    say(error.message);
    return false;
  }
}

function saveFile(text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-go-sgf' }));
  link.download = `vorlane-${new Date().toISOString().slice(0, 16).replace(/[-:T]/g, '')}.sgf`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

async function download() {
  try {
    saveFile(await api.sgfText(id));
  } catch (error) {
    say(error.message);
  }
}

// A record's text on the board in place of the game there, which goes to
// the recent games.
async function replaceWith(text) {
  const kept = state && recordOf(id, state);
  const next = await api.loadSgf(id, text);
  if (kept && kept.moves.length > 0) keepRecent(storage, kept);
  renderRecent();
  view = null;
  say('');
  show(next);
}

async function load(file) {
  if (file.size > 64 * 1024) return say(`Cannot load ${file.name}: it is over 64 KiB.`);
  try {
    await replaceWith(await file.text());
  } catch (error) {
    say(`Cannot load ${file.name}: ${error.message}.`);
  }
}

// A recent game back on the board, as a loaded file comes.
async function reopen(record) {
  try {
    await replaceWith(sgfOf({ ...record, rule: record.setup.rule }));
  } catch (error) {
    say(`Cannot open that game: ${error.message}.`);
  }
}

function renderRecent() {
  const when = new Intl.DateTimeFormat(undefined, { dateStyle: 'short', timeStyle: 'short' });
  $('recent').replaceChildren(...recentGames(storage).map((record) => {
    const item = document.createElement('li');
    const what = document.createElement('span');
    what.textContent = recordSummary(record, (date) => when.format(date));
    const get = document.createElement('button');
    get.textContent = 'SGF';
    get.title = 'Download this game as SGF';
    get.addEventListener('click', () => saveFile(sgfOf({ ...record, rule: record.setup.rule })));
    const open = document.createElement('button');
    open.textContent = 'Open';
    open.title = 'Put this game on the board (the one there goes to this list)';
    open.addEventListener('click', () => reopen(record));
    item.append(what, ' ', open, ' ', get);
    return item;
  }));
}

function onKey(event) {
  if (!state) return;
  const where = placeOf(event.target);
  const todo = keyAction(event.key, where, { alt: event.altKey, ctrl: event.ctrlKey, meta: event.metaKey });
  if (!todo) return;
  event.preventDefault();
  if (todo.step) setView(shownPly() + todo.step);
  else if (todo.to) setView(todo.to === 'first' ? 0 : moveCount());
  else if (todo.cursor) board.moveCursor(...todo.cursor);
  else if (todo.place) board.placeAtCursor();
}

$('new').addEventListener('click', newGame);
$('mode').addEventListener('change', newGame);
$('rule').addEventListener('change', newGame);
$('time').addEventListener('change', async () => {
  const ms = Number($('time').value);
  if (!(await action('time', { thinkingMs: ms }))) return;
  // A search under way keeps the time it started with.
  const when = state && state.thinking >= 0 ? 'from its next move on' : 'from now on';
  say(`The engine thinks ${ms >= 1000 ? `${ms / 1000} s` : `${ms} ms`} a move ${when}.`);
});
$('undo').addEventListener('click', () => { view = null; action('undo'); });
$('swap').addEventListener('click', () => action('swap'));
$('pause').addEventListener('click', () => action('pause', { paused: !state.paused }));
$('numbers').addEventListener('change', () => state && render());
$('review-start').addEventListener('click', () => action('review'));
$('hint').addEventListener('click', () => action('hint', { at: shownPly() }));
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
// Before the focused control sees the key: a dropdown must not take an arrow.
document.addEventListener('keydown', onKey, true);

// A closed tab leaves its game to the recent games, which a reload, or a
// page the browser kept and shows again, takes back.
window.addEventListener('pagehide', () => {
  if (state && state.moves.length > 0) keepRecent(storage, recordOf(id, state));
});
window.addEventListener('pageshow', (event) => {
  if (!event.persisted || !state) return;
  forgetRecent(storage, recordOf(id, state));
  renderRecent();
});
start();
