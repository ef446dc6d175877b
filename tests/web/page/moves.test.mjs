// One number per stone, 1 to N, in every place that names a move.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const { moveLabel, moveDescription, onViewText } = await import(`${dir}/moves.js`);
const { statusText } = await import(`${dir}/status.js`);

const game = (moves, extra = {}) => ({
  mode: 'human', human: 0, busy: false, over: false, thinking: -1, names: ['You', 'Vorlane'],
  moves, review: null, result: '', ending: '', paused: false, ...extra,
});

test('the list, the graph and the status give a stone the same number', () => {
  const moves = [[9, 9], [10, 10], [11, 12], [3, 4], [10, 12]];
  for (const [number, label, description] of [
    [1, '1. J9', '1. black J9'],
    [2, '2. K10', '2. white K10'],
    [3, '3. L12', '3. black L12'],
    [5, '5. K12', '5. black K12'],
  ]) {
    assert.equal(moveLabel(number, moves[number - 1]), label);
    assert.equal(moveDescription(number, moves[number - 1]), description);
  }
  // The position after move 3, whose last stone is move 3.
  assert.match(statusText(game(moves), 3), /^Move 3 of 5 on view\. /);
  assert.equal(onViewText(5, 5), '');
});

test('the status line says whose move it is on the position on view', () => {
  const cases = [
    [game([]), 0, 'Your move (black).'],
    [game([[9, 9]]), 1, "The engine's move."],
    [game([[9, 9]], { busy: true, thinking: 1 }), 1, 'Vorlane (white) is thinking…'],
    [game([[9, 9], [1, 1]], { mode: 'free' }), 1, 'Move 1 of 2 on view. White to move.'],
    [game([[9, 9]], { mode: 'engines', paused: true }), 1, 'Paused: white to move.'],
    [game([[9, 9]], { over: true, result: 'W+', ending: 'Five in a row.' }), 1, 'White wins. Five in a row.'],
    [game([[9, 9]], { review: { running: true } }), 0, 'Move 0 of 1 on view. Reviewing the game with the engine…'],
    // Undo while the engine holds the moves: no one is thinking.
    [game([[9, 9], [1, 1]], { busy: true, work: 'takingBack' }), 2, 'The engine takes the moves back…'],
    [game([[9, 9]], { busy: true, work: 'hinting' }), 1, 'The engine weighs the position for a hint…'],
    [game([[9, 9]], { mode: 'engines', paused: true, busy: true, work: 'thinking', thinking: 1 }), 1,
      'Vorlane (white) is thinking… Pausing after its move.'],
  ];
  for (const [state, ply, text] of cases) assert.equal(statusText(state, ply), text);
});
