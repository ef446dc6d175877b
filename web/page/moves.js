// Names and numbers of moves, one for each stone, 1 to N, wherever a move
// is shown: the list, the status line, the graph and the stones.
export const COLUMNS = 'ABCDEFGHIJKLMNOPQRST';
export const COLOURS = ['black', 'white'];

export function cellName(x, y) {
  return `${COLUMNS[x]}${y}`;
}

// The colour of move `number` (1 is black's first).
export const colourOf = (number) => COLOURS[(number - 1) % 2];

// "5. K12": move 5 of the game.
export function moveLabel(number, [x, y]) {
  return `${number}. ${cellName(x, y)}`;
}

// "5. black K12".
export function moveDescription(number, [x, y]) {
  return `${number}. ${colourOf(number)} ${cellName(x, y)}`;
}

// What is on view when it is not the game's last position.
export function onViewText(shown, total) {
  return shown < total ? `Move ${shown} of ${total} on view. ` : '';
}
