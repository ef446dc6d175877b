// Where the page shows the core's scores: which search the panel's lines
// are of, and the bar's position. The readings themselves (black's
// side, the smoothing, the words, the expected result) are the core's and
// tested with it (tests/manager/score_test.cpp, game_core_test.cpp,
// tests/web/web_api_test.cpp).
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const { positionScore, searchOf, linesOnView, blackShare, depthNote } = await import(`${dir}/score_text.js`);

test('the bar shows the latest reading up to the position, or its search', () => {
  const readings = [{ score: 30 }, null, { score: -50 }, null];
  assert.equal(positionScore(readings, 0), null);
  assert.deepEqual(positionScore(readings, 2), { score: 30 });
  assert.deepEqual(positionScore(readings, 4), { score: -50 });
  assert.deepEqual(positionScore(readings, 4, { score: 7 }), { score: 7 });
  assert.equal(blackShare({ score: 216, expected: 0.73 }), 0.73);
  assert.equal(blackShare(null), 0.5);
});

test('the depth lines are read as of the search the server names, a hint too', () => {
  const lines = [{ text: 'depth 4: +212, 12 ms', depth: 4, score: 212, ms: 12 }, { text: 'opening book move' }];
  const state = (moves, search, depths = lines) => ({ moves: Array(moves).fill([0, 0]), thinking: -1, depths, search });
  const cases = [
    // what, state, the plies whose panel shows the lines
    ['the engine (white) thinks', state(3, { side: 1, at: 3, hint: false }), [3]],
    ['the engine has answered', state(2, { side: 1, at: 1, hint: false }), [2]],
    ['the person has moved, the engine not begun', state(3, { side: 1, at: 1, hint: false }), [2, 3]],
    ['a hint for black at move 3', state(4, { side: 0, at: 2, hint: true }), [2]],
    ['undone to the empty board', state(0, null, []), []],
  ];
  for (const [what, s, plies] of cases)
    assert.deepEqual([0, 1, 2, 3, 4].filter((ply) => ply <= s.moves.length && linesOnView(s, ply)), plies, what);
  assert.equal(searchOf(cases[3][1]).index, 2);
  assert.equal(searchOf(cases[4][1]), null);
});

test('a reading says whether it was smoothed with the depth before it', () => {
  assert.equal(depthNote({ depth: 9, from: 8 }), 'depth 9, with the depth before it');
  assert.equal(depthNote({ depth: 1, from: 1 }), 'depth 1');
});
