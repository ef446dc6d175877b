// The 20x20 board in SVG: columns A-T (x 0-19) and rows 0-19 (y, from the
// top) on all four edges, as on the terminal board. Every point carries
// data-cell="x,y" and every stone data-color, for clicks and for tests.
const SIZE = 20;
const STEP = 30;
const EDGE = 34;
const NS = 'http://www.w3.org/2000/svg';
export const COLUMNS = 'ABCDEFGHIJKLMNOPQRST';

function element(name, attributes, text) {
  const node = document.createElementNS(NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

const at = (i) => EDGE + i * STEP;

export function cellName(x, y) {
  return `${COLUMNS[x]}${y}`;
}

export class Board {
  // onPick(x, y) is called for a click on a point.
  constructor(svg, onPick) {
    this.svg = svg;
    const span = 2 * EDGE + (SIZE - 1) * STEP;
    svg.setAttribute('viewBox', `0 0 ${span} ${span}`);
    svg.append(element('rect', { x: 0, y: 0, width: span, height: span, class: 'wood' }));
    for (let i = 0; i < SIZE; i++) {
      svg.append(element('line', { x1: at(0), y1: at(i), x2: at(SIZE - 1), y2: at(i), class: 'grid' }));
      svg.append(element('line', { x1: at(i), y1: at(0), x2: at(i), y2: at(SIZE - 1), class: 'grid' }));
      for (const y of [EDGE / 2 - 2, span - EDGE / 2 + 4])
        svg.append(element('text', { x: at(i), y, class: 'coord' }, COLUMNS[i]));
      for (const x of [EDGE / 2 - 4, span - EDGE / 2 + 4])
        svg.append(element('text', { x, y: at(i) + 4, class: 'coord' }, String(i)));
    }
    for (const [x, y] of [[4, 4], [4, 15], [15, 4], [15, 15]])
      svg.append(element('circle', { cx: at(x), cy: at(y), r: 3, class: 'star' }));
    this.stones = element('g', {});
    this.ghost = element('circle', { r: STEP * 0.45, class: 'ghost', visibility: 'hidden' });
    svg.append(this.stones, this.ghost);
    const points = element('g', {});
    for (let y = 0; y < SIZE; y++)
      for (let x = 0; x < SIZE; x++) {
        const point = element('rect', {
          x: at(x) - STEP / 2, y: at(y) - STEP / 2, width: STEP, height: STEP,
          class: 'point', 'data-cell': `${x},${y}`,
        });
        point.addEventListener('click', () => onPick(x, y));
        point.addEventListener('mouseenter', () => this.hover(x, y));
        point.addEventListener('mouseleave', () => this.ghost.setAttribute('visibility', 'hidden'));
        points.append(point);
      }
    svg.append(points);
    this.taken = new Set();
    this.nextColor = null;
  }

  hover(x, y) {
    if (!this.nextColor || this.taken.has(`${x},${y}`)) return;
    this.ghost.setAttribute('cx', at(x));
    this.ghost.setAttribute('cy', at(y));
    this.ghost.setAttribute('class', `ghost ${this.nextColor}`);
    this.ghost.setAttribute('visibility', 'visible');
  }

  // moves: [[x, y], ...] as shown, black first; win: the winning cells;
  // nextColor: the colour a click would place, or null when clicks do nothing;
  // suggestion: [x, y], the engine's move for this position, drawn as a ghost.
  draw(moves, { win = [], numbers = false, nextColor = null, suggestion = null } = {}) {
    this.stones.replaceChildren();
    this.taken = new Set(moves.map(([x, y]) => `${x},${y}`));
    this.nextColor = nextColor;
    this.ghost.setAttribute('visibility', 'hidden');
    this.svg.classList.toggle('blocked', !nextColor);
    const winning = new Set(win.map(([x, y]) => `${x},${y}`));
    moves.forEach(([x, y], i) => {
      const color = i % 2 === 0 ? 'black' : 'white';
      const stone = element('circle', {
        cx: at(x), cy: at(y), r: STEP * 0.45, class: `stone ${color}`,
        'data-color': color, 'data-at': `${x},${y}`,
      });
      if (winning.has(`${x},${y}`)) stone.classList.add('win');
      this.stones.append(stone);
      if (numbers)
        this.stones.append(element('text', { x: at(x), y: at(y) + 4, class: `number ${color}` }, String(i + 1)));
    });
    if (suggestion) {
      const [x, y] = suggestion;
      const color = moves.length % 2 === 0 ? 'black' : 'white';
      this.stones.append(element('circle', {
        cx: at(x), cy: at(y), r: STEP * 0.45, class: `suggestion ${color}`, 'data-suggestion': `${x},${y}`,
      }));
    }
    if (moves.length > 0) {
      const [x, y] = moves[moves.length - 1];
      const color = moves.length % 2 === 1 ? 'black' : 'white';
      if (!numbers) this.stones.append(element('circle', { cx: at(x), cy: at(y), r: 5, class: `last ${color}` }));
      else this.stones.lastChild.classList.add('last-number');
    }
  }
}
