// What the person may do when: place a stone, press a button. Plain
// functions of the server's game state and the move on view.
import { COLOURS } from './moves.js';

export const BUSY_NOTE = 'The engine is thinking: your click was not taken. Wait for its move.';
export const REVIEW_NOTE = 'The game is being reviewed: your click was not taken. Wait for it or cancel it.';

export const reviewing = (state) => Boolean(state && state.review && state.review.running);

// Whether a stone may go on the position after `ply` moves.
export function mayPlay(state, ply) {
  if (!state || state.busy || state.mode === 'engines' || reviewing(state)) return false;
  if (state.over && ply === state.moves.length) return false;
  return state.mode === 'free' || ply % 2 === state.human;
}

// Why a stone may not go there, or '' when it may.
export function refusal(state, ply) {
  if (!state) return 'The game is not there yet.';
  if (reviewing(state)) return REVIEW_NOTE;
  if (state.busy) return BUSY_NOTE;
  if (state.mode === 'engines') return 'The engines play this game: start another to play.';
  if (mayPlay(state, ply)) return '';
  return state.over && ply === state.moves.length ? 'The game is over.' : "It is the engine's turn.";
}

// The colour a stone placed now would have, or null.
export const nextColour = (state, ply) => (mayPlay(state, ply) ? COLOURS[ply % 2] : null);

const forfeited = (state) => /F$/.test(state.result || '');
const enginesRun = (state) => state.mode === 'engines' && !state.paused && !state.over;

// Which buttons work now, for the position after `ply` moves (the last by
// default): true for enabled.
export function buttons(state, ply = state.moves.length) {
  const reasons = buttonReasons(state, ply);
  return Object.fromEntries(Object.entries(reasons).map(([name, why]) => [name, why === '']));
}

// Why each button does not work now, '' for one that does: the page shows
// it on hover.
export function buttonReasons(state, ply = state.moves.length) {
  const moves = state.moves.length;
  const busy = reviewing(state) ? 'The game is being reviewed.' : state.busy ? 'The engine is busy.' : '';
  const first = (...checks) => checks.find((why) => why) || '';
  return {
    undo: first(busy, state.mode === 'engines' && 'The engines play this game.',
      moves === 0 && 'There is no move to take back.'),
    swap: first(busy, state.mode !== 'human' && 'Swap is for games against the engine.',
      state.over && 'The game is over: start a new one.'),
    pause: first(state.mode !== 'engines' && 'Only engine games pause.', state.over && 'The game is over.'),
    review: first(enginesRun(state) && 'Pause the engines first.', busy,
      moves === 0 && 'There is no move to review.'),
    hint: first(enginesRun(state) && 'Pause the engines first.', busy,
      forfeited(state) && state.mode !== 'free' && 'The engine failed: start a new game.',
      state.over && ply === moves && 'The game is over here.'),
  };
}

// A finger's tap on a point: the first shows the stone there, a second on
// the same point places it. preview: the point shown, [x, y] or null.
export function tap(preview, x, y) {
  return preview && preview[0] === x && preview[1] === y ? 'place' : 'preview';
}
