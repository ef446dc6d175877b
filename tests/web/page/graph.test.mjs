// The graph's reading of scores, from black's side, as the manager's score
// header has it: the page's scores.js is written from that header, so a
// change there reaches this table. Run by ctest with VORLANE_PAGE_DIR set to
// the built page.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const { scoreText } = await import(`${process.env.VORLANE_PAGE_DIR}/graph.js`);

test('scores read as the manager reads them', () => {
  const cases = [
    [0, '0'],
    [35, '+35'],
    [-120, '-120'],
    [163839, '+163839'],
    [163840, 'black wins'], // a decided position: a five on the board or to make
    [-163840, 'white wins'],
    [1310715, 'black wins'], // a forced win the search found
    [-1310719, 'white wins'],
  ];
  for (const [score, words] of cases) assert.equal(scoreText(score), words, `score ${score}`);
});
