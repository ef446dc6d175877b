// A game as SGF text the server's loader and SGF viewers read: gomoku
// (GM[4]) on the 20x20 board, x as the first letter, y as the second.
const LETTERS = 'abcdefghijklmnopqrst';

// SGF property values escape ] and \.
const value = (text) => String(text).replace(/[\]\\]/g, (c) => `\\${c}`);

// record: {moves: [[x, y], ...], names: [black, white], rule, result}.
export function sgfOf({ moves, names = ['', ''], rule = 0, result = '' }) {
  let text = `(;GM[4]FF[4]SZ[20]PB[${value(names[0])}]PW[${value(names[1])}]`;
  if (result) text += `RE[${value(result)}]`;
  text += rule === 1 ? 'GC[rule 1: exactly five win]' : 'GC[rule 0: five or more in a row win]';
  moves.forEach(([x, y], i) => { text += `;${i % 2 === 0 ? 'B' : 'W'}[${LETTERS[x]}${LETTERS[y]}]`; });
  return `${text})`;
}
