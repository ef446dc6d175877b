// Scores as the page shows them: black's side everywhere, the parity swing
// smoothed, decided positions in words.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const {
  scoreText, depthsForBlack, smoothedScore, moveScore, depthText, positionScore, searchOf, moveSearch, linesOnView,
  engineLineText,
} = await import(`${dir}/score_text.js`);
const { DecisiveScore, ScoreLimit } = await import(`${dir}/scores.js`);

test('decided scores are words with the distance when the score tells it', () => {
  const cases = [
    [DecisiveScore, 'Black wins by force'],
    [-DecisiveScore, 'White wins by force'],
    [ScoreLimit - 5, 'Black wins by force in 3'],
    [-(ScoreLimit - 1), 'White wins by force in 1'],
    [ScoreLimit - 6, 'Black wins by force in 3'],
    [-(ScoreLimit - 2000), 'White wins by force'], // too long a line to tell
    [DecisiveScore - 1, `+${DecisiveScore - 1}`],
    [0, '0'],
    [-40, '-40'],
  ];
  for (const [score, words] of cases) assert.equal(scoreText(score), words, `score ${score}`);
});

test("the engine's depths turn to black's side by who was to move", () => {
  const lines = [
    { text: 'engine started' },
    { text: 'depth 5', depth: 5, score: 120, ms: 10 },
    { text: 'depth 6', depth: 6, score: -(ScoreLimit - 3), ms: 30 },
  ];
  assert.deepEqual(depthsForBlack(lines, 0).map((d) => d.score), [120, -(ScoreLimit - 3)]);
  assert.deepEqual(depthsForBlack(lines, 1).map((d) => d.score), [-120, ScoreLimit - 3]);
  // White to move and losing by force: black wins, told from black's side.
  assert.equal(depthText(depthsForBlack(lines, 1)[1]), 'depth 6: Black wins by force in 2, 30 ms');
  // A search with nothing to weigh gives no score at all.
  assert.deepEqual(depthsForBlack([{ depth: 1, score: -ScoreLimit, ms: 0 }], 0), []);
});

test('a position scores the mean of its last two finished depths', () => {
  const d = (depth, score) => ({ depth, score, ms: 0 });
  const cases = [
    [[], null],
    [[d(3, 80)], { depth: 3, score: 80 }],
    [[d(3, 80), d(4, -20), d(5, 100)], { depth: 5, score: 40 }],
    // A depth reported twice counts once, with its last score.
    [[d(4, 10), d(5, 0), d(5, 60)], { depth: 5, score: 35 }],
    [[d(4, 300), d(5, DecisiveScore)], { depth: 5, score: DecisiveScore }],
    [[d(4, -DecisiveScore), d(5, 50)], { depth: 5, score: 50 }],
  ];
  for (const [depths, expected] of cases) assert.deepEqual(smoothedScore(depths), expected, JSON.stringify(depths));
});

test("a move's score is smoothed only with its own search's depths", () => {
  const depths = [{ depth: 7, score: 100, ms: 0 }, { depth: 8, score: 20, ms: 0 }];
  assert.deepEqual(moveScore({ depth: 8, score: 20 }, depths), { depth: 8, score: 60 });
  // The page saw the search only up to an earlier depth: the server's score stands.
  assert.deepEqual(moveScore({ depth: 9, score: -10 }, depths), { depth: 9, score: -10 });
  assert.deepEqual(moveScore({ depth: 9, score: -10 }, undefined), { depth: 9, score: -10 });
  assert.equal(moveScore(null, depths), null);
});

test("after a reload a move's score is smoothed with the depth before it the server kept", () => {
  const cases = [
    [{ depth: 9, score: -10, before: 50 }, { depth: 9, score: 20 }],
    [{ depth: 9, score: -10, before: null }, { depth: 9, score: -10 }],
    // A decided last depth stands alone, as in a search the page watched.
    [{ depth: 9, score: -163840, before: 50 }, { depth: 9, score: -163840 }],
  ];
  for (const [evaluation, expected] of cases)
    assert.deepEqual(moveScore(evaluation, undefined), expected, JSON.stringify(evaluation));
});

test('the bar shows the latest score up to the position, or its search', () => {
  const scores = [{ score: 30 }, null, { score: -50 }, null];
  assert.equal(positionScore(scores, 0), null);
  assert.equal(positionScore(scores, 2), 30);
  assert.equal(positionScore(scores, 4), -50);
  assert.equal(positionScore(scores, 4, { score: 7 }), 7);
});

test('no text shows a raw decided score', () => {
  for (let plies = 0; plies <= 1200; plies += 7)
    for (const score of [ScoreLimit - plies - 1, DecisiveScore + plies, -(DecisiveScore + plies)]) {
      assert.doesNotMatch(scoreText(score), /\d{4,}/, `score ${score}`);
      assert.doesNotMatch(depthText({ depth: 9, score, ms: 5 }), /\d{4,}/, `score ${score}`);
    }
});

test('the depth lines are read as of the search the server names, a hint too', () => {
  const lines = [{ text: 'depth 4 ...', depth: 4, score: 212, ms: 12 }, { text: 'opening book move' }];
  const state = (moves, search, depths = lines) => ({ moves: Array(moves).fill([0, 0]), thinking: -1, depths, search });
  const cases = [
    // what, state, its move's depths kept (index, black's scores), the plies whose panel shows the lines
    ['the engine (white) thinks', state(3, { side: 1, at: 3, hint: false }), [3, [-212]], [3]],
    ['the engine has answered', state(2, { side: 1, at: 1, hint: false }), [1, [-212]], [2]],
    ['the person has moved, the engine not begun', state(3, { side: 1, at: 1, hint: false }), [1, [-212]], [2, 3]],
    ['a hint for black at move 3', state(4, { side: 0, at: 2, hint: true }), null, [2]],
    ['undone to the empty board', state(0, null, []), null, []],
  ];
  for (const [what, s, kept, plies] of cases) {
    const search = moveSearch(s);
    assert.deepEqual(search && [search.index, search.depths.map((d) => d.score)], kept, what);
    assert.deepEqual([0, 1, 2, 3, 4].filter((ply) => ply <= s.moves.length && linesOnView(s, ply)), plies, what);
  }
  assert.equal(engineLineText(lines[0], searchOf(cases[3][1]).side), 'depth 4: +212, 12 ms', 'the hint, black to move');
  assert.equal(searchOf(cases[4][1]), null);
});

test("the engine's lines read as the panel shows them", () => {
  assert.equal(engineLineText({ text: 'depth 4 ...', depth: 4, score: 90, ms: 12 }, 1), 'depth 4: -90, 12 ms');
  assert.equal(engineLineText({ text: 'depth 1 ...', depth: 1, score: -ScoreLimit, ms: 0 }, 0), 'depth 1: no score, 0 ms');
  assert.equal(engineLineText({ text: 'opening book move' }, 1), 'opening book move');
});
