// The game module as the page's worker drives it, under node: requests
// answered as the web board answers them, and the engines' tasks run in
// the module. VORLANE_SITE_WASM names the module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { loadGame } from '../../site/page/game_module.js';

const bytes = readFileSync(process.env.VORLANE_SITE_WASM);

// Runs every task the game has; the last state.
function settle(game) {
  let state = null;
  while (game.take()) state = JSON.parse(game.run());
  return state;
}

test('a person plays the engine, asks a hint and takes back', async () => {
  const game = await loadGame(bytes);
  assert.equal(game.request('open', JSON.stringify({ mode: 'human', thinkingMs: 100 })).status, 201);
  settle(game);
  assert.equal(game.request('move', '{"x": 9, "y": 9}').status, 200);
  const thinking = JSON.parse(game.take());
  assert.equal(thinking.busy, true);
  assert.equal(thinking.thinking, 1);
  const replied = JSON.parse(game.run());
  assert.equal(replied.moves.length, 2);
  assert.equal(replied.busy, false);

  assert.equal(game.request('hint', '{}').status, 200);
  const hinted = settle(game);
  assert.equal(hinted.hint.best.length, 2, JSON.stringify(hinted.hint));

  assert.equal(game.request('undo').status, 200);
  assert.equal(settle(game).moves.length, 0);
  console.log(`module memory after a game and a hint: ${(game.memoryBytes() / 2 ** 20).toFixed(0)} MiB`);
});

test('refusals are the web board\'s and change nothing', async () => {
  const game = await loadGame(bytes);
  game.request('open', '{}');
  settle(game);
  const cases = [
    ['move', '{"x": 9}', 400, 'a move needs x and y'],
    ['move', 'not json', 400, 'the request body is not a JSON object'],
    ['move', '{"x": 30, "y": 3}', 400, null],
    ['time', '{"thinkingMs": 50}', 400, 'thinkingMs must be a whole number from 100 to 3600000'],
    ['undo', '', 409, null],
    ['sgf', '(;GM[1])', 400, 'not a gomoku game: GM[1], gomoku is GM[4]'],
    ['fly', '{}', 404, 'no such request'],
  ];
  const before = game.request('state').text;
  for (const [action, body, status, error] of cases) {
    const answer = game.request(action, body);
    assert.equal(answer.status, status, `${action} ${body}: ${answer.text}`);
    if (error) assert.equal(JSON.parse(answer.text).error, error);
  }
  assert.equal(game.request('state').text, before);
});

test('a loaded record is reviewed, position by position, and comes back as SGF', async () => {
  const shown = [];
  const game = await loadGame(bytes, (state) => shown.push(JSON.parse(state)));
  game.request('open', JSON.stringify({ mode: 'free', thinkingMs: 100 }));
  settle(game);
  assert.equal(game.request('sgf', '(;GM[4]SZ[20];B[jj];W[kk];B[ji];W[ll];B[jh])').status, 200);
  settle(game);
  assert.equal(game.request('review').status, 200);
  const reviewed = settle(game);
  // The states on the way, newer each, say how far the review has come.
  const progress = shown.map(({ review }) => review.done);
  assert.ok(progress.length > 1 && progress.every((done, i) => i === 0 || done > progress[i - 1]), `${progress}`);
  assert.ok(shown.every(({ version }, i) => i === 0 || version > shown[i - 1].version));
  assert.ok(shown.every(({ review }) => review.running));
  assert.equal(reviewed.review.running, false);
  assert.equal(reviewed.review.moves.length, 5);
  const record = game.request('record').text;
  const moves = [...record.matchAll(/;([BW])\[(..)\]/g)].map((m) => m[1] + m[2]);
  assert.deepEqual(moves, ['Bjj', 'Wkk', 'Bji', 'Wll', 'Bjh']);
  assert.match(record, /Reviewed by Vorlane/);
});

// A phone's browser ends a tab that holds much more: every engine of the
// module shares one table, and nothing grows with each game.
test('the module stays under 256 MiB in every scenario', async () => {
  const MiB = 2 ** 20;
  const game = await loadGame(bytes);
  const figures = [];
  const measured = (scenario) => {
    figures.push(`${scenario} ${(game.memoryBytes() / MiB).toFixed(0)} MiB`);
    assert.ok(game.memoryBytes() < 256 * MiB, figures.join(', '));
  };
  const play = (moves) => {
    for (const [x, y] of moves) {
      assert.equal(game.request('move', JSON.stringify({ x, y })).status, 200);
      settle(game);
    }
  };
  game.request('open', JSON.stringify({ mode: 'human', thinkingMs: 100 }));
  settle(game);
  play([[9, 9], [3, 3]]);
  measured('a game');
  game.request('review');
  settle(game);
  measured('its review');
  game.request('new', JSON.stringify({ mode: 'engines', thinkingMs: 100 }));
  for (let i = 0; i < 6 && game.take(); i++) game.run();
  assert.equal(game.request('pause', '{"paused": true}').status, 200);
  settle(game);
  measured('an engine game');
  game.request('review');
  settle(game);
  measured('its review');
  for (let i = 0; i < 10; i++) {
    game.request('new', JSON.stringify({ mode: i % 2 ? 'engines' : 'human', thinkingMs: 100 }));
    game.take() && game.run();
  }
  measured('ten new games');
  console.log(`module memory: ${figures.join(', ')}`);
});
