// The games this browser keeps: the game on the board, so that a reload or
// a reopened tab finds it again, and the last games left for another, so
// that starting over never loses one. Kept in a Storage (localStorage).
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

// What is kept of a game: its id on the server, its setup and its moves.
export function recordOf(id, state, date = new Date()) {
  return {
    id,
    setup: { mode: state.mode, human: state.human, rule: state.rule, thinkingMs: state.thinkingMs },
    names: [...state.names],
    moves: state.moves.map(([x, y]) => [x, y]),
    result: state.result || '',
    date: date.toISOString(),
  };
}

function isRecord(data) {
  return Boolean(data && typeof data.id === 'string' && data.setup && Array.isArray(data.moves) &&
    data.moves.every((m) => Array.isArray(m) && m.length === 2 && m.every(Number.isInteger)));
}

export function saveCurrent(storage, record) {
  write(storage, CURRENT, record);
}

export function currentGame(storage) {
  const data = read(storage, CURRENT, null);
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
