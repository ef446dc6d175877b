// The graph's reading of scores, from black's side, as the manager's score
// header has it: the page's scores.js is written from that header, so a
// change there reaches this table. Run by ctest with VORLANE_PAGE_DIR set to
// the built page.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const { scoreText } = await import(`${process.env.VORLANE_PAGE_DIR}/score_text.js`);

test('scores read as the manager reads them', () => {
  const cases = [
    [0, '0'],
    [35, '+35'],
    [-120, '-120'],
    [163839, '+163839'],
    [163840, 'Black wins by force'], // a decided position: a five on the board or to make
    [-163840, 'White wins by force'],
    [1310715, 'Black wins by force in 3'], // a forced win the search found, 5 plies to the five
    [-1310719, 'White wins by force in 1'],
    [-1309000, 'White wins by force'], // a line too long to tell its length
  ];
  for (const [score, words] of cases) assert.equal(scoreText(score), words, `score ${score}`);
});
