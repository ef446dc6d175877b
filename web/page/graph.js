// The evaluation graph: the core's reading of the position after every
// move (the search that chose it, or the review's view), from black's side,
// over the game. Ordinary scores are drawn by black's expected result,
// inside the band between the two dashed lines; decisive ones (a forced
// win or loss found) on the top or bottom edge.

const NS = 'http://www.w3.org/2000/svg';
const WIDTH = 600;
const HEIGHT = 120;
const BAND = 0.8; // how much of the half-height ordinary scores may use

function element(name, attributes, text) {
  const node = document.createElementNS(NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

// -1 (white wins) to 1 (black wins).
export const height = (reading) => (reading.decided ? Math.sign(reading.score) : BAND * (2 * reading.expected - 1));

// evaluations[i]: the reading ({score, depth, words, expected, decided})
// for the point of move i + 1, or null;
// marks[i]: the review's mark of move i + 1 ('' for none).
// describe(ply) names a move; onPick(ply) shows the board after it.
export function drawGraph(svg, evaluations, ply, describe, onPick, marks = []) {
  svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
  svg.replaceChildren();
  const mid = HEIGHT / 2;
  const half = HEIGHT / 2 - 6;
  const count = Math.max(evaluations.length, 10);
  const xOf = (i) => 70 + ((WIDTH - 80) * i) / count;
  const yOf = (reading) => mid - half * height(reading);
  svg.append(element('rect', { x: 0, y: 0, width: WIDTH, height: mid, class: 'black-side' }));
  svg.append(element('line', { x1: 0, y1: mid, x2: WIDTH, y2: mid, class: 'axis' }));
  for (const edge of [mid - half * BAND, mid + half * BAND])
    svg.append(element('line', { x1: 0, y1: edge, x2: WIDTH, y2: edge, class: 'band' }));
  svg.append(element('text', { x: 4, y: 12, class: 'label' }, 'black wins'));
  svg.append(element('text', { x: 4, y: HEIGHT - 4, class: 'label' }, 'white wins'));
  const points = [];
  evaluations.forEach((e, i) => { if (e) points.push([i + 1, e]); });
  if (points.length > 1)
    svg.append(element('polyline', {
      points: points.map(([i, r]) => `${xOf(i)},${yOf(r)}`).join(' '), class: 'curve',
    }));
  if (ply > 0)
    svg.append(element('line', { x1: xOf(ply), y1: 0, x2: xOf(ply), y2: HEIGHT, class: 'cursor' }));
  for (const [i, reading] of points) {
    const dot = element('circle', {
      cx: xOf(i), cy: yOf(reading), r: 4,
      class: `dot${reading.decided ? ' decisive' : ''}${marks[i - 1] ? ' marked' : ''}`, 'data-ply': i,
    });
    const mark = marks[i - 1] ? `, ${marks[i - 1]}` : '';
    const depth = evaluations[i - 1].depth ? ` (depth ${evaluations[i - 1].depth})` : '';
    dot.append(element('title', {}, `${describe(i)}: ${reading.words}${depth}${mark}`));
    dot.addEventListener('click', () => onPick(i));
    svg.append(dot);
  }
}
