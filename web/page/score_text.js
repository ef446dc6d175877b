// Every score on the page from black's side, in one reading: + black stands
// better. The engine reports each depth from the side to move; its scores
// swing with the parity of the depth, so a position's score is the mean of
// its last two finished depths. A decided position is told in words.
import { DecisiveScore, ScoreLimit } from './scores.js';

// Beyond this many plies a forced line's score tells no distance.
const LONGEST_FORCED_LINE = 1000;

// From DecisiveScore on the game is decided; ScoreLimit is no score at all.
export const decided = (score) => Math.abs(score) >= DecisiveScore && Math.abs(score) < ScoreLimit;

// A score from the side to move (0 black, 1 white) as black's.
export const forBlack = (score, sideToMove) => (sideToMove === 0 ? score : -score);

// How far the score leans, from -1 (white wins) to 1 (black wins): a few
// hundred is a clear edge, and no open score reaches the ends.
export function lean(score) {
  if (decided(score)) return Math.sign(score);
  return 2 / (1 + Math.exp(-score / 600)) - 1;
}

// The winner's moves to the five, or null when the score does not tell.
function movesToFive(score) {
  const plies = ScoreLimit - Math.abs(score);
  if (Math.abs(score) === DecisiveScore || plies > LONGEST_FORCED_LINE) return null;
  return Math.floor((plies + 1) / 2);
}

export function scoreText(score) {
  if (!decided(score)) return score > 0 ? `+${score}` : String(score);
  const winner = score > 0 ? 'Black' : 'White';
  const moves = movesToFive(score);
  return moves === null ? `${winner} wins by force` : `${winner} wins by force in ${moves}`;
}

// The search's finished depths from black's side: [{depth, score, ms}];
// lines without a depth (the engine's other messages) are left out.
export function depthsForBlack(lines, sideToMove) {
  return lines.filter((line) => Number.isInteger(line.depth) && Number.isInteger(line.score) &&
    Math.abs(line.score) < ScoreLimit)
    .map(({ depth, score, ms }) => ({ depth, score: forBlack(score, sideToMove), ms }));
}

// The position's score from a search's finished depths (black's side):
// {score, depth} with depth the last one, or null before any. A decided
// last depth stands alone: a forced result found is no swing of parity.
export function smoothedScore(depths) {
  const last = new Map();
  for (const d of depths) last.set(d.depth, d.score);
  const finished = [...last.entries()];
  if (finished.length === 0) return null;
  const [depth, score] = finished[finished.length - 1];
  if (finished.length === 1 || decided(score)) return { depth, score };
  const before = finished[finished.length - 2][1];
  if (decided(before)) return { depth, score };
  return { depth, score: Math.round((score + before) / 2) };
}

// The score of a move: its search's last depth smoothed with the depth
// before it, from the depths the page saw or else the two the server kept.
export function moveScore(evaluation, depths) {
  if (!evaluation) return null;
  const smoothed = depths && smoothedScore(depths);
  if (smoothed && smoothed.depth === evaluation.depth) return smoothed;
  const { depth, score, before } = evaluation;
  if (!Number.isInteger(before)) return { depth, score };
  return smoothedScore([{ depth: depth - 1, score: before }, { depth, score }]);
}

// The line of one finished depth, from black's side.
export function depthText({ depth, score, ms }) {
  return `depth ${depth}: ${scoreText(score)}, ${ms} ms`;
}

// A line of the engine's as the panel shows it: a depth from black's side,
// any other message as the engine said it.
export function engineLineText(line, sideToMove) {
  if (!Number.isInteger(line.depth)) return line.text;
  if (Math.abs(line.score) >= ScoreLimit) return `depth ${line.depth}: no score, ${line.ms} ms`;
  return depthText({ ...line, score: forBlack(line.score, sideToMove) });
}

// The search the state's depth lines are of, as the server names it:
// {side} to move in its position, {index} the moves before that position
// (so a move search's is the index of the move it chose), {hint} when the
// person asked for it; null when there are no lines.
export function searchOf(state) {
  const search = state.search;
  return search ? { side: search.side, index: search.at, hint: search.hint } : null;
}

// The finished depths of the move search the lines are of, from black's
// side, to smooth the score of the move it chose: {index, depths}, or null.
// A hint's lines score no move played.
export function moveSearch(state) {
  const search = searchOf(state);
  if (!search || search.hint || !state.depths.some((d) => Number.isInteger(d.depth))) return null;
  return { index: search.index, depths: depthsForBlack(state.depths, search.side) };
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

// The score the bar beside the board shows for the position after `ply`
// moves: the latest move's score up to it, or `live`, the search of it.
export function positionScore(scores, ply, live = null) {
  if (live) return live.score;
  for (let i = Math.min(ply, scores.length) - 1; i >= 0; i--) if (scores[i]) return scores[i].score;
  return null;
}
