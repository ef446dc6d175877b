// Where the page shows a score, and how. Every reading of a score is the
// game core's: the state's `reading` of a position, a search or a hint is
// {score, depth, words, expected, decided}, black's side and smoothed, its
// words and black's expected result from 0 to 1 (the curve the review's
// marks use); each depth line's text is in the same words. This only
// places them.

// The search the state's depth lines are of, as the server names it:
// {side} to move in its position, {index} the moves before that position
// (so a move search's is the index of the move it chose), {hint} when the
// person asked for it, {reading} its score so far; null when there are no lines.
export function searchOf(state) {
  const search = state.search;
  return search ? { side: search.side, index: search.at, hint: search.hint, reading: search.reading } : null;
}

// Whether the engine panel shows the lines for the position after `ply`
// moves: a hint's at its position; a move search's after the move it
// chose, and at the last position while nothing newer is searched.
export function linesOnView(state, ply) {
  const search = searchOf(state);
  if (!search) return false;
  if (search.hint) return ply === search.index;
  return ply === state.moves.length || ply === search.index + 1;
}

// The reading the bar beside the board shows for the position after `ply`
// moves: the latest move's up to it (readings[i] is the position after
// move i + 1), or `live`, the search of it.
export function positionScore(readings, ply, live = null) {
  if (live) return live;
  for (let i = Math.min(ply, readings.length) - 1; i >= 0; i--) if (readings[i]) return readings[i];
  return null;
}

// "depth 9, with the depth before it" for a reading smoothed over two
// depths, "depth 1" for one that stands alone.
export const depthNote = (reading) =>
  `depth ${reading.depth}${reading.from !== reading.depth ? ', with the depth before it' : ''}`;

// How much of the bar is black's: its expected result, even with none.
export const blackShare = (reading) => (reading ? reading.expected : 0.5);
