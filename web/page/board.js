// The 20x20 board in SVG: columns A-T (x 0-19) and rows 0-19 (y, from the
// top) on all four edges, as on the terminal board. Every point carries
// data-cell="x,y" and every stone data-color, for clicks and for tests.
// A mouse click places a stone; a finger's first tap shows it (data-preview)
// and a second on the same point places it; with the board focused the
// arrows move a cursor and Enter places a stone there.
import { COLUMNS, cellName } from './moves.js';
import { tap } from './controls.js';

const SIZE = 20;
const STEP = 30;
const EDGE = 26;
const NS = 'http://www.w3.org/2000/svg';

function element(name, attributes, text) {
  const node = document.createElementNS(NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

const at = (i) => EDGE + i * STEP;
const key = (x, y) => `${x},${y}`;

export class Board {
  // onPick(x, y) is called for a stone placed on a point; onPreview(x, y)
  // for a first tap that shows where it would go.
  constructor(svg, onPick, onPreview = () => {}) {
    this.svg = svg;
    this.onPick = onPick;
    this.onPreview = onPreview;
    const span = 2 * EDGE + (SIZE - 1) * STEP;
    svg.setAttribute('viewBox', `0 0 ${span} ${span}`);
    svg.append(element('rect', { x: 0, y: 0, width: span, height: span, class: 'wood' }));
    for (let i = 0; i < SIZE; i++) {
      svg.append(element('line', { x1: at(0), y1: at(i), x2: at(SIZE - 1), y2: at(i), class: 'grid' }));
      svg.append(element('line', { x1: at(i), y1: at(0), x2: at(i), y2: at(SIZE - 1), class: 'grid' }));
      for (const y of [EDGE / 2 + 5, span - EDGE / 2 + 5])
        svg.append(element('text', { x: at(i), y, class: 'coord' }, COLUMNS[i]));
      for (const x of [EDGE / 2, span - EDGE / 2])
        svg.append(element('text', { x, y: at(i) + 5, class: 'coord' }, String(i)));
    }
    for (const [x, y] of [[4, 4], [4, 15], [15, 4], [15, 15]])
      svg.append(element('circle', { cx: at(x), cy: at(y), r: 3, class: 'star' }));
    this.stones = element('g', {});
    this.ghost = element('circle', { r: STEP * 0.45, class: 'ghost', visibility: 'hidden' });
    this.cursorMark = element('rect', {
      width: STEP, height: STEP, rx: 4, class: 'cursor', 'data-cursor': '',
    });
    svg.append(this.stones, this.ghost, this.cursorMark);
    const points = element('g', {});
    for (let y = 0; y < SIZE; y++)
      for (let x = 0; x < SIZE; x++) {
        const point = element('rect', {
          x: at(x) - STEP / 2, y: at(y) - STEP / 2, width: STEP, height: STEP,
          class: 'point', 'data-cell': key(x, y),
        });
        point.addEventListener('click', (event) => this.clicked(x, y, event.pointerType === 'touch'));
        point.addEventListener('pointerenter', (event) => event.pointerType === 'mouse' && this.showGhost(x, y));
        point.addEventListener('pointerleave', (event) => event.pointerType === 'mouse' && !this.preview && this.hideGhost());
        points.append(point);
      }
    svg.append(points);
    // One named board for a screen reader, not 400 points: its label says
    // where the keyboard's cursor is and what stands there.
    for (const drawn of svg.children) drawn.setAttribute('aria-hidden', 'true');
    this.taken = new Map();
    this.nextColor = null;
    this.preview = null; // [x, y]: the point a first tap showed
    this.cursor = [9, 9];
    this.moveCursor(0, 0);
  }

  clicked(x, y, touch) {
    if (!touch || !this.nextColor || this.taken.has(key(x, y))) return this.onPick(x, y);
    if (tap(this.preview, x, y) === 'place') return this.onPick(x, y);
    this.preview = [x, y];
    this.showGhost(x, y);
    this.onPreview(x, y);
  }

  showGhost(x, y) {
    if (!this.nextColor || this.taken.has(key(x, y))) return;
    this.ghost.setAttribute('cx', at(x));
    this.ghost.setAttribute('cy', at(y));
    this.ghost.setAttribute('class', `ghost ${this.nextColor}`);
    this.ghost.setAttribute('visibility', 'visible');
    if (this.preview) this.ghost.setAttribute('data-preview', key(...this.preview));
    else this.ghost.removeAttribute('data-preview');
  }

  hideGhost() {
    this.ghost.setAttribute('visibility', 'hidden');
    this.ghost.removeAttribute('data-preview');
  }

  // Moves the keyboard's cursor by (dx, dy), kept on the board.
  moveCursor(dx, dy) {
    const clamp = (v) => Math.max(0, Math.min(SIZE - 1, v));
    this.cursor = [clamp(this.cursor[0] + dx), clamp(this.cursor[1] + dy)];
    const [x, y] = this.cursor;
    this.cursorMark.setAttribute('x', at(x) - STEP / 2);
    this.cursorMark.setAttribute('y', at(y) - STEP / 2);
    const color = this.taken.get(key(x, y));
    this.svg.setAttribute('aria-label', `Board, cursor on ${cellName(x, y)} (${color ? `${color} stone` : 'free'})`);
  }

  placeAtCursor() {
    this.onPick(...this.cursor);
  }

  // moves: [[x, y], ...] as shown, black first; win: the winning cells;
  // nextColor: the colour a click would place, or null when clicks do nothing;
  // suggestion: [x, y], the review's move for this position, drawn as a
  // ghost; hint: [x, y], the engine's move asked for with Hint, ringed.
  draw(moves, { win = [], numbers = false, nextColor = null, suggestion = null, hint = null } = {}) {
    this.stones.replaceChildren();
    const shown = moves.length;
    this.taken = new Map(moves.map(([x, y], i) => [key(x, y), i % 2 === 0 ? 'black' : 'white']));
    // A first tap's stone stays while the same position waits for the second.
    if (this.preview && (!nextColor || shown !== this.shown || this.taken.has(key(...this.preview))))
      this.preview = null;
    this.shown = shown;
    this.nextColor = nextColor;
    if (this.preview) this.showGhost(...this.preview);
    else this.hideGhost();
    this.svg.classList.toggle('blocked', !nextColor);
    const winning = new Set(win.map(([x, y]) => key(x, y)));
    moves.forEach(([x, y], i) => {
      const color = i % 2 === 0 ? 'black' : 'white';
      const stone = element('circle', {
        cx: at(x), cy: at(y), r: STEP * 0.45, class: `stone ${color}`,
        'data-color': color, 'data-at': key(x, y),
      });
      if (winning.has(key(x, y))) stone.classList.add('win');
      this.stones.append(stone);
      if (numbers)
        this.stones.append(element('text', { x: at(x), y: at(y) + 4, class: `number ${color}` }, String(i + 1)));
    });
    if (moves.length > 0) {
      const [x, y] = moves[moves.length - 1];
      const color = moves.length % 2 === 1 ? 'black' : 'white';
      if (!numbers) this.stones.append(element('circle', { cx: at(x), cy: at(y), r: 5, class: `last ${color}` }));
      else this.stones.lastChild.classList.add('last-number');
    }
    // After the stones and the last move's mark, so that neither is taken for them.
    const color = moves.length % 2 === 0 ? 'black' : 'white';
    if (suggestion) {
      const [x, y] = suggestion;
      this.stones.append(element('circle', {
        cx: at(x), cy: at(y), r: STEP * 0.45, class: `suggestion ${color}`, 'data-suggestion': key(x, y),
      }));
    }
    if (hint) {
      const [x, y] = hint;
      this.stones.append(element('circle', {
        cx: at(x), cy: at(y), r: STEP * 0.42, class: `hint ${color}`, 'data-hint': key(x, y),
      }));
    }
    this.moveCursor(0, 0);
  }
}
