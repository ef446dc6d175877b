// Where the graph draws a position: by the core's reading of it, black's
// side. The words and the expected result are the core's (see
// tests/manager/score_test.cpp); this only places them. Run by ctest with
// VORLANE_PAGE_DIR set to the built page.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const { height } = await import(`${process.env.VORLANE_PAGE_DIR}/graph.js`);

test("a point stands by black's expected result, a decided one at the edge", () => {
  const cases = [
    // reading, height from -1 (white wins) to 1 (black wins)
    [{ score: 0, expected: 0.5, decided: false }, 0],
    [{ score: 216, expected: 0.75, decided: false }, 0.4],
    [{ score: -216, expected: 0.25, decided: false }, -0.4],
    [{ score: 163839, expected: 1, decided: false }, 0.8], // open: inside the band
    [{ score: 163840, expected: 1, decided: true }, 1],
    [{ score: -1310719, expected: 0, decided: true }, -1],
  ];
  for (const [reading, expected] of cases)
    assert.ok(Math.abs(height(reading) - expected) < 1e-9, `${JSON.stringify(reading)}: ${height(reading)}`);
});
