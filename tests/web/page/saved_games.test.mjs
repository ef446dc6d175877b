// The games a browser keeps: the one on the board across a reload, and the
// recent ones left for another.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const { recordOf, saveCurrent, currentGame, keepRecent, recentGames, RECENT_LIMIT } =
  await import(`${dir}/saved_games.js`);
const { sgfOf } = await import(`${dir}/sgf.js`);

// localStorage's interface over a Map; `full` refuses every write.
function storage(full = false) {
  const items = new Map();
  return {
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => {
      if (full) throw new Error('QuotaExceededError');
      items.set(key, String(value));
    },
  };
}

const state = (moves, extra = {}) => ({
  mode: 'human', human: 1, rule: 1, thinkingMs: 500, names: ['Vorlane', 'You'], moves, result: '', ...extra,
});

test('the game on the board comes back with its setup and moves', () => {
  const store = storage();
  assert.equal(currentGame(store), null);
  const record = recordOf('ab12', state([[9, 9], [10, 10]]), new Date('2024-05-01T10:00:00Z'));
  saveCurrent(store, record);
  assert.deepEqual(currentGame(store), {
    id: 'ab12', setup: { mode: 'human', human: 1, rule: 1, thinkingMs: 500 },
    names: ['Vorlane', 'You'], moves: [[9, 9], [10, 10]], result: '', date: '2024-05-01T10:00:00.000Z',
  });
});

test('what cannot be read back is no game', () => {
  for (const text of ['not json', '{"id": 3, "setup": {}, "moves": []}', '{"id": "a", "setup": {}, "moves": [[1]]}',
    '{"id": "a", "setup": {}, "moves": [["a", 1]]}']) {
    const store = storage();
    store.setItem('vorlane.current', text);
    store.setItem('vorlane.recent', `[${text}]`);
    assert.equal(currentGame(store), null, text);
    assert.deepEqual(recentGames(store), [], text);
  }
  // A storage that refuses writes loses the keeping only.
  assert.doesNotThrow(() => saveCurrent(storage(true), recordOf('a', state([]))));
});

test('recent games: newest first, each once, the last twenty', () => {
  const store = storage();
  keepRecent(store, recordOf('same', state([])));
  assert.deepEqual(recentGames(store), [], 'an empty board is not kept');
  for (let n = 1; n <= RECENT_LIMIT + 5; n++) keepRecent(store, recordOf('same', state([[n % 20, Math.floor(n / 20)]])));
  const games = recentGames(store);
  assert.equal(games.length, 20);
  assert.deepEqual(games.map((g) => g.moves[0]).slice(0, 2), [[5, 1], [4, 1]]);
  assert.deepEqual(games[19].moves, [[6, 0]]);
  // The same game again moves to the front instead of showing twice.
  keepRecent(store, games[3]);
  assert.equal(recentGames(store).length, 20);
  assert.deepEqual(recentGames(store)[0], games[3]);
  const moved = JSON.stringify(games[3].moves);
  assert.equal(recentGames(store).filter((g) => JSON.stringify(g.moves) === moved).length, 1);
  assert.deepEqual(recentGames(store)[1], games[0]);
});

test('a kept game writes as SGF the server loads', () => {
  const cases = [
    [{ moves: [], names: ['A', 'B'], rule: 0 }, '(;GM[4]FF[4]SZ[20]PB[A]PW[B]GC[rule 0: five or more in a row win])'],
    [{ moves: [[9, 9], [0, 19]], names: ['You', 'Vor]lane\\'], rule: 1, result: 'W+' },
      '(;GM[4]FF[4]SZ[20]PB[You]PW[Vor\\]lane\\\\]RE[W+]GC[rule 1: exactly five win];B[jj];W[at])'],
  ];
  for (const [record, text] of cases) assert.equal(sgfOf(record), text);
});
