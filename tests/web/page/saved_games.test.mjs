// The games a browser keeps: the one on the board across a reload, and the
// recent ones left for another.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const { recordOf, saveCurrent, currentGame, keepRecent, forgetRecent, recentGames, recordSummary, RECENT_LIMIT } =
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
    removeItem: (key) => items.delete(key),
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
  assert.deepEqual(currentGame(store, storage()), {
    id: 'ab12', setup: { mode: 'human', human: 1, rule: 1, thinkingMs: 500 },
    names: ['Vorlane', 'You'], moves: [[9, 9], [10, 10]], paused: false, result: '', date: '2024-05-01T10:00:00.000Z',
  });
});

test('what cannot be read back is no game', () => {
  for (const text of ['not json', '{"id": 3, "setup": {}, "moves": []}', '{"id": "a", "setup": {}, "moves": [[1]]}',
    '{"id": "a", "setup": {}, "moves": [["a", 1]]}']) {
    const store = storage();
    store.setItem('vorlane.current', text);
    store.setItem('vorlane.recent', `[${text}]`);
    assert.equal(currentGame(store, storage()), null, text);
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

test('each tab keeps its own game; one a tab leaves is a recent game', () => {
  const shared = storage(); // localStorage, the browser's
  const [a, b] = [storage(), storage()]; // sessionStorage, a tab's
  const gameA = recordOf('aa', state([[9, 9], [10, 10]]));
  const gameB = recordOf('bb', state([[3, 3]]));
  saveCurrent(a, gameA);
  assert.equal(currentGame(b, shared), null, 'a new tab starts a game of its own');
  saveCurrent(b, gameB);
  assert.deepEqual(currentGame(a, shared).moves, gameA.moves);
  assert.deepEqual(currentGame(b, shared).moves, gameB.moves);
  // Leaving a page keeps its game; coming back to it (a reload) takes it back.
  keepRecent(shared, gameB);
  forgetRecent(shared, currentGame(b, shared));
  assert.deepEqual(recentGames(shared), []);
  keepRecent(shared, gameB);
  assert.deepEqual(recentGames(shared).map((g) => g.id), ['bb'], 'a closed tab\'s game');
  // The game kept by a page before tabs had their own comes to the first tab only.
  const legacy = storage();
  legacy.setItem('vorlane.current', JSON.stringify(gameA));
  assert.equal(currentGame(storage(), legacy).id, 'aa');
  assert.equal(currentGame(storage(), legacy), null);
});

test('a kept game writes as SGF the server loads', () => {
  const cases = [
    [{ moves: [], names: ['A', 'B'], rule: 0 }, '(;GM[4]FF[4]SZ[20]PB[A]PW[B]GC[rule 0: five or more in a row win])'],
    [{ moves: [[9, 9], [0, 19]], names: ['You', 'Vor]lane\\'], rule: 1, result: 'W+' },
      '(;GM[4]FF[4]SZ[20]PB[You]PW[Vor\\]lane\\\\]RE[W+]GC[rule 1: exactly five win];B[jj];W[at])'],
  ];
  for (const [record, text] of cases) assert.equal(sgfOf(record), text);
});

test('a recent game in words', () => {
  const date = () => '1/5/24, 10:00';
  const cases = [
    [state([[9, 9]]), '1/5/24, 10:00: Vorlane – You, unfinished, 1 move'],
    [state([[9, 9], [3, 3]], { result: 'B+' }), '1/5/24, 10:00: Vorlane – You, black won, 2 moves'],
    [state([[9, 9], [3, 3], [4, 4]], { result: 'W+' }), '1/5/24, 10:00: Vorlane – You, white won, 3 moves'],
    [state([[9, 9], [3, 3]], { result: 'Draw' }), '1/5/24, 10:00: Vorlane – You, draw, 2 moves'],
  ];
  for (const [game, words] of cases) assert.equal(recordSummary(recordOf('a', game), date), words);
});
