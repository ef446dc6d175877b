// The games this browser keeps: the game on each tab's board, so that a
// reload or a reopened tab finds it again (in the tab's sessionStorage:
// every tab has a game of its own), and the last games left for another or
// left in a closed tab, so that starting over never loses one (in the
// browser's localStorage, for every tab).
const CURRENT = 'vorlane.current';
const RECENT = 'vorlane.recent';
export const RECENT_LIMIT = 20;

function read(storage, key, fallback) {
  try {
    const text = storage.getItem(key);
    return text === null ? fallback : JSON.parse(text);
  } catch {
    return fallback; // unreadable or not stored: as if nothing was kept
  }
}

function write(storage, key, data) {
  try {
    storage.setItem(key, JSON.stringify(data));
  } catch {
    // A full or refused storage keeps the game on the server only.
  }
}

// What is kept of a game: its id on the server, its setup and its moves,
// and whether an engine game was paused.
export function recordOf(id, state, date = new Date()) {
  return {
    id,
    setup: { mode: state.mode, human: state.human, rule: state.rule, thinkingMs: state.thinkingMs },
    names: [...state.names],
    moves: state.moves.map(([x, y]) => [x, y]),
    paused: Boolean(state.paused),
    result: state.result || '',
    date: date.toISOString(),
  };
}

function isRecord(data) {
  return Boolean(data && typeof data.id === 'string' && data.setup && Array.isArray(data.moves) &&
    data.moves.every((m) => Array.isArray(m) && m.length === 2 && m.every(Number.isInteger)));
}

export function saveCurrent(tab, record) {
  write(tab, CURRENT, record);
}

// The tab's game; a tab with none takes the one the browser kept before
// tabs had their own, once.
export function currentGame(tab, shared) {
  let data = read(tab, CURRENT, null);
  if (data === null) {
    data = read(shared, CURRENT, null);
    try {
      shared.removeItem(CURRENT);
    } catch {
      // Kept where it was: other tabs may take it too.
    }
  }
  return isRecord(data) ? data : null;
}

export function recentGames(storage) {
  const data = read(storage, RECENT, []);
  return Array.isArray(data) ? data.filter(isRecord) : [];
}

const sameGame = (a, b) => a.id === b.id && JSON.stringify(a.moves) === JSON.stringify(b.moves);

// Keeps a game that is being left, newest first; an empty board is no game
// to keep, and the same game kept twice is kept once.
export function keepRecent(storage, record) {
  if (record.moves.length === 0) return;
  const games = recentGames(storage).filter((g) => !sameGame(g, record));
  write(storage, RECENT, [record, ...games].slice(0, RECENT_LIMIT));
}

// A game kept when its page was left, which the page has come back to (a
// reload): it is on the board again, not left.
export function forgetRecent(storage, record) {
  const games = recentGames(storage);
  const kept = games.filter((g) => !sameGame(g, record));
  if (kept.length < games.length) write(storage, RECENT, kept);
}

function resultOf(record) {
  if (record.result === 'Draw') return 'draw';
  if (record.result) return record.result.startsWith('B') ? 'black won' : 'white won';
  return 'unfinished';
}

// A kept game in a line of the list; formatDate writes its date.
export function recordSummary(record, formatDate) {
  const moves = record.moves.length === 1 ? '1 move' : `${record.moves.length} moves`;
  return `${formatDate(new Date(record.date))}: ${record.names.join(' – ')}, ${resultOf(record)}, ${moves}`;
}
