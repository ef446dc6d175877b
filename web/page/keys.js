// What a key does, by where the focus is. On the board the arrows move its
// cursor and Enter or Space places a stone there; everywhere else (but in a
// text field) the arrows step through the moves, Home and End go to the
// start and the last move, and no arrow ever changes a dropdown: a setting
// that replaces the game changes only when chosen from its list.
const STEPS = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };
const CURSOR = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

// where: 'text' (a text field), 'board', 'select' (a dropdown that replaces
// the game: typing there would choose an option), or 'other'.
// Returns {step: n} (moves forward, negative back), {to: 'first' | 'last'},
// {cursor: [dx, dy]}, {place: true}, {block: true} (the key does nothing),
// or null (the key keeps its own meaning).
export function keyAction(key, where, { alt = false, ctrl = false, meta = false } = {}) {
  if (where === 'text' || ctrl || meta) return null;
  if (alt) return null; // Alt+↓ opens a dropdown's list
  if (key === 'Home') return { to: 'first' };
  if (key === 'End') return { to: 'last' };
  if (where === 'board') {
    if (key in CURSOR) return { cursor: CURSOR[key] };
    if (key === 'Enter' || key === ' ') return { place: true };
    return null;
  }
  if (key in STEPS) return { step: STEPS[key] };
  if (where === 'select' && key.length === 1 && key !== ' ') return { block: true };
  if (where === 'select' && (key === 'PageUp' || key === 'PageDown')) return { block: true };
  return null;
}

// The kind of place a key lands in, from its target element.
export function placeOf(target) {
  if (!target || !target.closest) return 'other';
  if (target.closest('textarea, [contenteditable="true"]')) return 'text';
  const input = target.closest('input');
  if (input && !['checkbox', 'radio', 'file', 'button', 'submit', 'range'].includes(input.type)) return 'text';
  if (target.closest('#board')) return 'board';
  if (target.closest('select')) return 'select';
  return 'other';
}
