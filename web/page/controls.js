// What the person may do when, as the game core says it: the state's
// `actions` and, for each position on view, `positions[ply]` (a stone, a
// hint), each {allowed, reason, wait}. The rules are the core's; this only
// words its answers for a button's title or a refused click, and keeps the
// finger's two taps.
import { COLOURS } from './moves.js';

export const reviewing = (state) => Boolean(state && state.review && state.review.running);

// The core's one-line reason ("the game is over") as a sentence.
export const sentence = (line) => (line ? `${line[0].toUpperCase()}${line.slice(1)}.` : '');

const onView = (state, ply) => (state && state.positions && state.positions[ply]) || null;

// Whether a stone may go on the position after `ply` moves.
export const mayPlay = (state, ply) => Boolean(onView(state, ply) && onView(state, ply).move.allowed);

// Why a click on the position after `ply` moves is not taken: {text, wait}
// (wait: it passes once the engines are done), or null when it is.
export function clickRefusal(state, ply) {
  const position = onView(state, ply);
  if (!position) return { text: 'The game is not there yet.', wait: false };
  const { allowed, reason, wait } = position.move;
  if (allowed) return null;
  return { text: wait ? `Your click was not taken: ${reason}.` : sentence(reason), wait };
}

// The colour a stone placed now would have, or null.
export const nextColour = (state, ply) => (mayPlay(state, ply) ? COLOURS[ply % 2] : null);

// The answer each button shows, for the position after `ply` moves (the
// last by default); the pause button pauses or resumes.
function buttonActions(state, ply) {
  const { actions } = state;
  return {
    undo: actions.undo,
    swap: actions.swap,
    pause: state.paused ? actions.resume : actions.pause,
    review: actions.review,
    hint: (onView(state, ply) || onView(state, state.moves.length)).hint,
  };
}

// Which buttons work now: true for enabled.
export function buttons(state, ply = state.moves.length) {
  return Object.fromEntries(Object.entries(buttonActions(state, ply)).map(([name, a]) => [name, a.allowed]));
}

// Why each button does not work now, '' for one that does: the page shows
// it on hover.
export function buttonReasons(state, ply = state.moves.length) {
  return Object.fromEntries(Object.entries(buttonActions(state, ply))
    .map(([name, a]) => [name, a.allowed ? '' : sentence(a.reason)]));
}

// A finger's tap on a point: the first shows the stone, a second on
// the same point places it. preview: the point shown, [x, y] or null.
export function tap(preview, x, y) {
  return preview && preview[0] === x && preview[1] === y ? 'place' : 'preview';
}
