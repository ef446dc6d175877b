// What may be clicked when, what a key does where, and a finger's two taps.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const dir = process.env.VORLANE_PAGE_DIR;
const { mayPlay, refusal, buttons, buttonReasons, tap, BUSY_NOTE, REVIEW_NOTE } = await import(
  `${dir}/controls.js`);
const { keyAction } = await import(`${dir}/keys.js`);

const game = (extra = {}) => ({
  mode: 'human', human: 0, busy: false, over: false, paused: false, moves: [[9, 9], [9, 10]],
  review: null, ...extra,
});

test('a stone may go only where the person is to move', () => {
  const cases = [
    // state, ply on view, why not ('' when it may)
    [game(), 2, ''],
    [game(), 1, "It is the engine's turn."],
    [game(), 0, ''], // from an earlier position, playing on from there
    [game({ human: 1 }), 1, ''],
    [game({ busy: true }), 2, BUSY_NOTE],
    [game({ review: { running: true } }), 2, REVIEW_NOTE],
    [game({ mode: 'engines' }), 2, 'The engines play this game: start another to play.'],
    [game({ over: true }), 2, 'The game is over.'],
    [game({ over: true }), 0, ''],
    [game({ mode: 'free' }), 1, ''],
  ];
  for (const [state, ply, why] of cases) {
    assert.equal(refusal(state, ply), why, JSON.stringify([state, ply]));
    assert.equal(mayPlay(state, ply), why === '', JSON.stringify([state, ply]));
  }
});

test('buttons work only when their action can be taken', () => {
  const cases = [
    [game(), { undo: true, swap: true, pause: false, review: true, hint: true }],
    [game({ moves: [] }), { undo: false, swap: true, pause: false, review: false, hint: true }],
    [game({ busy: true }), { undo: false, swap: false, pause: false, review: false, hint: false }],
    [game({ over: true }), { undo: true, swap: false, pause: false, review: true, hint: false }],
    [game({ mode: 'engines' }), { undo: false, swap: false, pause: true, review: false, hint: false }],
    [game({ mode: 'engines', paused: true }),
      { undo: false, swap: false, pause: true, review: true, hint: true }],
    [game({ mode: 'free' }), { undo: true, swap: false, pause: false, review: true, hint: true }],
    [game({ over: true, result: 'B+F' }), { undo: true, swap: false, pause: false, review: true, hint: false }],
  ];
  for (const [state, enabled] of cases) assert.deepEqual(buttons(state), enabled, JSON.stringify(state));
  // A finished game still takes a hint about an earlier position.
  assert.equal(buttons(game({ over: true }), 1).hint, true);
});

test('a button that cannot act says why', () => {
  const cases = [
    [game({ busy: true }), 'undo', 'The engine is busy.'],
    [game({ review: { running: true } }), 'hint', 'The game is being reviewed.'],
    [game({ mode: 'engines' }), 'review', 'Pause the engines first.'],
    [game({ mode: 'free' }), 'swap', 'Swap is for games against the engine.'],
    [game({ moves: [] }), 'undo', 'There is no move to take back.'],
    [game(), 'undo', ''],
  ];
  for (const [state, name, why] of cases)
    assert.equal(buttonReasons(state)[name], why, JSON.stringify([state, name]));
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
