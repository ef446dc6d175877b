// The status line: what the game is doing and whose move it is, for the
// position on view.
import { COLOURS, onViewText } from './moves.js';
import { reviewing } from './controls.js';

function resultWords(result) {
  if (result === 'Draw') return 'Draw.';
  if (!result) return '';
  return result.startsWith('B') ? 'Black wins.' : 'White wins.';
}

const capital = (word) => `${word[0].toUpperCase()}${word.slice(1)}`;

export function statusText(state, ply) {
  const moves = state.moves.length;
  const past = onViewText(ply, moves);
  if (reviewing(state)) return `${past}Reviewing the game with the engine…`;
  if (state.over) return `${past}${resultWords(state.result)} ${state.ending}`;
  if (state.busy && state.starting) return `${past}Starting the engine…`;
  if (state.work === 'takingBack') return `${past}The engine takes the moves back…`;
  if (state.work === 'hinting') return `${past}The engine weighs the position for a hint…`;
  if (state.busy) {
    const p = state.thinking >= 0 ? state.thinking : moves % 2;
    const pausing = state.mode === 'engines' && state.paused ? ' Pausing after its move.' : '';
    return `${past}${state.names[p]} (${COLOURS[p]}) is thinking…${pausing}`;
  }
  const toMove = COLOURS[moves % 2];
  if (state.mode === 'engines') return `${past}${state.paused ? 'Paused' : 'Watching'}: ${toMove} to move.`;
  if (state.mode === 'free') return `${past}${capital(COLOURS[ply % 2])} to move.`;
  return ply % 2 === state.human ? `${past}Your move (${COLOURS[state.human]}).` : `${past}The engine's move.`;
}
