// How the core's answers show: a refused click, a button's state and title;
// what a key does where, and a finger's two taps.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const { mayPlay, clickRefusal, nextColour, buttons, buttonReasons, tap } = await import(
  `${dir}/controls.js`);
const { keyAction } = await import(`${dir}/keys.js`);

const yes = { allowed: true };
const no = (reason, wait = false) => ({ allowed: false, reason, wait });
const ready = { new: yes, undo: yes, swap: yes, pause: yes, resume: yes, review: yes, cancelReview: yes };
// A state as the core sends it: two moves, each position allowing a stone
// and a hint unless `positions` says otherwise.
const game = (extra = {}) => ({
  mode: 'human', human: 0, busy: false, over: false, paused: false, moves: [[9, 9], [9, 10]], review: null,
  actions: { ...ready, ...extra.actions },
  positions: [0, 1, 2].map((ply) => ({ move: yes, hint: yes, ...(extra.positions || {})[ply] })),
  ...Object.fromEntries(Object.entries(extra).filter(([key]) => !['actions', 'positions'].includes(key))),
});

test("a click says the core's reason, and waits only where the core says so", () => {
  const cases = [
    // state, ply on view, what the click says (null when it is taken), whether it waits
    [game(), 2, null],
    [game({ positions: { 1: { move: no("it is the engine's turn") } } }), 1, "It is the engine's turn.", false],
    [game({ positions: { 2: { move: no('the engine is thinking; wait for its move', true) } } }), 2,
      'Your click was not taken: the engine is thinking; wait for its move.', true],
    // After the engine forfeits, no position takes a stone: its rules are the core's.
    [game({ over: true, result: 'B+F', positions: { 0: { move: no('the engine failed: start a new game') } } }), 0,
      'The engine failed: start a new game.', false],
    [null, 0, 'The game is not there yet.', false],
  ];
  for (const [state, ply, text, wait] of cases) {
    const why = clickRefusal(state, ply);
    assert.deepEqual(why, text === null ? null : { text, wait }, JSON.stringify([state, ply]));
    assert.equal(mayPlay(state, ply), text === null, JSON.stringify([state, ply]));
    assert.equal(nextColour(state, ply), text === null ? ['black', 'white'][ply % 2] : null);
  }
});

test("buttons show the core's answer, its reason on hover", () => {
  const cases = [
    // The engine forfeited: the core takes nothing back, and a swap starts a new game.
    [game({ over: true, result: 'B+F', actions: { undo: no('the engine failed: start a new game') } }),
      { undo: false, swap: true, pause: true, review: true, hint: true },
      { undo: 'The engine failed: start a new game.' }],
    [game({ paused: true, actions: { pause: no('the game is over'), resume: no('the game is over') } }),
      { undo: true, swap: true, pause: false, review: true, hint: true }, { pause: 'The game is over.' }],
    [game({ actions: { resume: no('only engine against engine pauses') } }),
      { undo: true, swap: true, pause: true, review: true, hint: true }, {}],
    [game({ positions: { 2: { hint: no('the game is over') } } }),
      { undo: true, swap: true, pause: true, review: true, hint: false }, { hint: 'The game is over.' }],
  ];
  for (const [state, enabled, reasons] of cases) {
    assert.deepEqual(buttons(state), enabled, JSON.stringify(state));
    const expected = Object.fromEntries(Object.keys(enabled).map((name) => [name, reasons[name] || '']));
    assert.deepEqual(buttonReasons(state), expected, JSON.stringify(state));
  }
  // The hint is of the position on view.
  assert.equal(buttons(game({ positions: { 2: { hint: no('the game is over') } } }), 1).hint, true);
});

test('arrows step through the moves everywhere but on the board and in text', () => {
  const cases = [
    ['ArrowLeft', 'other', { step: -1 }],
    ['ArrowRight', 'select', { step: 1 }],
    ['ArrowUp', 'select', { step: -1 }],
    ['ArrowDown', 'select', { step: 1 }],
    ['Home', 'select', { to: 'first' }],
    ['End', 'other', { to: 'last' }],
    ['End', 'board', { to: 'last' }],
    ['ArrowLeft', 'board', { cursor: [-1, 0] }],
    ['ArrowDown', 'board', { cursor: [0, 1] }],
    ['Enter', 'board', { place: true }],
    [' ', 'board', { place: true }],
    ['f', 'select', { block: true }], // typing would choose another option
    ['PageDown', 'select', { block: true }],
    ['Enter', 'select', null], // opens the list: an explicit choice follows
    [' ', 'select', null],
    ['Tab', 'select', null],
    ['ArrowLeft', 'text', null],
    ['Home', 'text', null],
    ['Enter', 'other', null],
  ];
  for (const [key, where, action] of cases) assert.deepEqual(keyAction(key, where), action, `${key} on ${where}`);
  assert.equal(keyAction('ArrowDown', 'select', { alt: true }), null, 'Alt+↓ opens the list');
});

test('a tap shows the stone, a second tap on the same point places it', () => {
  assert.equal(tap(null, 3, 4), 'preview');
  assert.equal(tap([3, 4], 3, 4), 'place');
  assert.equal(tap([3, 4], 4, 3), 'preview');
});
