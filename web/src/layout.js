// The fixed layouts of the screens, in the window's own pixels. Every
// element is a text label (`label`), a picture (`pic`) or a button; the
// page draws them at the window's size. Names are the component names the
// desktop uses, so a screen's state finds its element.

export const Color = {
  black: '#000000', white: '#ffffff', red: '#ff0000', lime: '#00ff00', green: '#008000', yellow: '#ffff00',
  blue: '#0000ff', navy: '#000080', aqua: '#00ffff', fuchsia: '#ff00ff', purple: '#800080', teal: '#008080',
};

const label = (name, x, y, w, h, bg, fg, size, bold, align, text) => ({ kind: 'label', name, x, y, w, h, bg, fg, size, bold, align, text });
const pic = (name, x, y, w, h, picture) => ({ kind: 'pic', name, x, y, w, h, picture });
const bar = (name, x, y, w, h) => label(name, x, y, w, h, Color.teal, null, 0, false, 'center', '');
const button = (name, x, y, w, h, text, extra = {}) => ({ kind: 'button', name, x, y, w, h, text, ...extra });

// One side's column of a play screen; `dx` is 0 for side A, 432 for side B.
function side(letter, dx, names) {
  const s = letter.toLowerCase();
  const list = [
    label(names.out, 16 + dx, 16, 192, 24, Color.red, Color.black, 24, true, 'center', 'OUT ZONE'),
  ];
  for (let c = 1; c <= 6; ++c) {
    for (let r = 1; r <= 10; ++r) {
      list.push(pic(`${s}${c}${r === 10 ? 'x' : r}`, 16 + dx + 32 * (c - 1), 232 - 24 * (r - 1), 32, 24, r === 10 ? null : `un${c}`));
    }
  }
  list.push(
    label(`what${letter}`, 16 + dx, 256, 128, 24, Color.red, Color.yellow, 24, true, 'center', 'WHAT ?'),
    label(`itime${letter}`, 144 + dx, 256, 24, 24, Color.yellow, Color.black, 24, false, 'right', '10'),
    label(names.itimeOf, 168 + dx, 256, 40, 24, Color.yellow, Color.black, 24, false, 'right', '/10'),
    pic(`yaji${letter}`, 80 + dx, 280, 32, 24, 'arrow_down'),
  );
  for (let i = 1; i <= 6; ++i) list.push(pic(`s${s}${i}`, 16 + dx + 32 * (i - 1), 304, 32, 24, 'uitem1xa'));
  list.push(
    label(`where${letter}`, 16 + dx, 328, 128, 24, Color.green, Color.yellow, 24, true, 'center', 'WHERE ?'),
    label(`ptime${letter}`, 144 + dx, 328, 24, 24, Color.lime, Color.black, 24, false, 'right', '10'),
    label(names.ptimeOf, 168 + dx, 328, 40, 24, Color.lime, Color.black, 24, false, 'right', '/10'),
    { ...pic(names.strip, 16 + dx, 352, 192, 24, null), strip: true },
    pic(`aya${letter}`, 80 + dx, 352, 32, 24, null),
    label(`pau1${s}`, 16 + dx, 304, 192, 24, Color.black, Color.white, 24, true, 'center', 'PAUSE'),
    label(`pau2${s}`, 16 + dx, 352, 192, 24, Color.black, Color.white, 24, true, 'center', 'PAUSE'),
  );
  return list;
}

// The drawing order of a play screen: frame, OUT ZONE, cells, labels,
// cursor, slots, strip, column cursor, middle panel, PAUSE last. The frame,
// the OUT ZONE labels and the cells, below everything else, are `flow`
// elements: the page lays them out in place rather than positioning each
// (see `.flow` in style.css).
function playOrder(elements) {
  const rank = (e) => (e.kind === 'label' && e.bg === Color.teal ? 0 : e.text === 'OUT ZONE' ? 1 : /^[ab][1-6][0-9x]$/.test(e.name) ? 2 : /^pau/.test(e.name) ? 9 : 3);
  return elements.map((e, i) => [rank(e), i, e]).sort((a, b) => a[0] - b[0] || a[1] - b[1]).map(([r, , e]) => (r < 3 ? { ...e, flow: true } : e));
}

const versusMiddle = [
  label('Label13', 224, 16, 208, 24, Color.lime, Color.black, 24, true, 'center', 'STAGE'),
  label('stage', 224, 44, 208, 24, Color.lime, Color.black, 24, true, 'center', '?'),
  label('Label11', 224, 88, 96, 21, Color.blue, Color.white, 21, true, 'center', 'PLAYER1'),
  label('Label12', 336, 88, 96, 21, Color.red, Color.white, 21, true, 'center', 'PLAYER2'),
  pic('Image69', 224, 128, 96, 96, 'uface1b'),
  pic('Image70', 336, 128, 96, 96, 'uface2b'),
  label('Label9', 224, 224, 96, 21, Color.navy, Color.aqua, 21, true, 'center', 'TOVA'),
  label('Label10', 336, 224, 96, 21, Color.purple, Color.fuchsia, 21, true, 'center', 'LIRRA'),
  label('Label16', 224, 264, 96, 21, Color.yellow, Color.black, 21, true, 'center', 'SCORE'),
  label('Label19', 336, 264, 96, 21, Color.yellow, Color.black, 21, true, 'center', 'SCORE'),
  label('scoreA', 224, 288, 96, 21, Color.yellow, Color.black, 21, true, 'right', '0'),
  label('scoreB', 336, 288, 96, 21, Color.yellow, Color.black, 21, true, 'right', '0'),
  label('Label23', 224, 328, 96, 21, Color.white, Color.black, 21, true, 'center', 'WIN'),
  label('Label25', 336, 328, 96, 21, Color.white, Color.black, 21, true, 'center', 'WIN'),
  label('winA', 224, 352, 96, 21, Color.white, Color.black, 21, true, 'center', '0'),
  label('winB', 336, 352, 96, 21, Color.white, Color.black, 21, true, 'center', '0'),
];

const trainingMiddle = [
  label('Label13', 224, 16, 208, 24, Color.lime, Color.black, 24, true, 'center', 'STAGE'),
  label('stage', 224, 44, 208, 24, Color.lime, Color.black, 24, true, 'center', '?'),
  label('Label11', 224, 88, 208, 21, Color.yellow, Color.black, 21, true, 'center', 'YOU'),
  label('Label10', 224, 128, 96, 24, Color.lime, Color.black, 24, true, 'center', 'TIME'),
  { ...label('cantime', 224, 152, 96, 96, Color.lime, Color.black, 96, false, 'center', '95'), squeeze: true },
  pic('subface', 336, 128, 96, 96, 'uface1b'),
  label('subname', 336, 224, 96, 21, Color.navy, Color.aqua, 21, true, 'center', 'TOVA'),
  label('Label16', 224, 264, 96, 21, Color.yellow, Color.black, 21, true, 'center', 'SCORE'),
  label('scoreA', 224, 288, 96, 21, Color.yellow, Color.black, 21, true, 'right', '0'),
  label('Label12', 336, 264, 96, 21, Color.fuchsia, Color.black, 21, true, 'center', 'NORM'),
  label('nscore', 336, 288, 96, 21, Color.fuchsia, Color.black, 21, true, 'center', '1500'),
  label('Label23', 224, 328, 96, 21, Color.white, Color.black, 21, true, 'center', 'WIN'),
  label('winA', 224, 352, 96, 21, Color.white, Color.black, 21, true, 'center', '0'),
  label('Label19', 336, 328, 96, 21, Color.white, Color.black, 21, true, 'center', 'LOSE'),
  label('winB', 336, 352, 96, 21, Color.white, Color.black, 21, true, 'center', '0'),
];

const sideA = side('A', 0, { out: 'Label6', itimeOf: 'Label26', ptimeOf: 'Label27', strip: 'Image67' });
const sideB = side('B', 432, { out: 'Label29', itimeOf: 'Label32', ptimeOf: 'Label35', strip: 'Image71' });

const reminder = (l5, l6) => [
  label('Labell5', l5, 208, 290, 12, null, Color.white, 12, true, 'left', 'ゲームを続ける場合は、ゲーム(&G)をクリックした後、'),
  label('Labell6', l6, 232, 144, 12, null, Color.white, 12, true, 'left', 'ステージを選択して下さい'),
];

// Why the round ended, between the result and the reminders.
const roundEnd = (width) => ({ ...label('roundEnd', 8, 191, width - 16, 14, null, Color.yellow, 12, true, 'center', ''), phrase: true });

function versusResult(player1Won) {
  const winLeft = player1Won ? 24 : 208;
  const loseLeft = player1Won ? 208 : 24;
  return [
    label('Label11', 24, 8, 96, 21, Color.blue, Color.white, 21, true, 'center', 'PLAYER1'),
    label('Label1', 208, 8, 96, 21, Color.red, Color.white, 21, true, 'center', 'PLAYER2'),
    pic('Image1', 24, 32, 96, 96, player1Won ? 'uface1a' : 'uface1c'),
    pic('Image2', 208, 32, 96, 96, player1Won ? 'uface2c' : 'uface2a'),
    label('Label9', 24, 128, 96, 21, Color.navy, Color.aqua, 21, true, 'center', 'TOVA'),
    label('Label2', 208, 128, 96, 21, Color.purple, Color.fuchsia, 21, true, 'center', 'LIRRA'),
    label('Labell1', winLeft, 152, 96, 37, player1Won ? Color.blue : Color.red, Color.white, 37, true, 'center', 'WIN'),
    label('Labell2', loseLeft, 152, 94, 37, player1Won ? Color.red : Color.blue, Color.white, 37, true, 'center', 'LOSE'),
    roundEnd(329),
    ...reminder(16, 16),
    button('return1', 128, 256, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' }),
  ];
}

function trainingResult(won) {
  const p = won ? 'sw' : 'sl';
  return [
    label('Label11', 96, 8, 96, 21, Color.yellow, Color.black, 21, true, 'center', 'YOU'),
    pic(`${p}face`, 96, 32, 96, 96, won ? 'uface1a' : 'uface1c'),
    label(`${p}name`, 96, 128, 96, 21, Color.navy, Color.aqua, 21, true, 'center', 'TOVA'),
    label(`${p}lose`, 96, 152, 96, 37, Color.blue, Color.white, 37, true, 'center', won ? 'WIN' : 'LOSE'),
    roundEnd(290),
    ...reminder(-1, 0),
    button('return1', 104, 256, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' }),
  ];
}

const white = (name, x, y, size, text, extra = {}) => ({ ...label(name, x, y, null, size, null, Color.white, size, true, 'left', text), ...extra });

function vhelp() {
  const list = [];
  let n = 0;
  const cell = (x, y, code) => list.push(pic(`v${n++}`, x, y, 32, 24, `uitem${code}a`));
  const arrow = (x, y) => list.push(pic(`v${n++}`, x, y, 32, 32, 'arrow_right'));
  const block1 = [[4, 9, 4, 5], [5, 9, 5, 4], [3, 9, 3, 3], [2, 9, 2, 2], [1, 9, 1, 1]];
  block1.forEach(([a, b, c, d], i) => { const y = 8 + 48 * i; cell(8, y, a); cell(40, y, b); arrow(72, y - 8); cell(104, y, c); cell(136, y, d); });
  const block2 = [[8, 4, 5, 4], [8, 5, 4, 5], [8, 3, 3, 3], [8, 2, 2, 2], [8, 1, 1, 1], [8, 9, 9, 9]];
  block2.forEach(([a, b, c, d], i) => { const y = 8 + 48 * i; cell(192, y, a); cell(224, y, b); arrow(256, y - 8); cell(288, y, c); cell(320, y, d); });
  const block3 = [[4, 6, 4, 5], [5, 6, 5, 4], [3, 6, 3, 3], [2, 6, 2, 2], [1, 6, 1, 1]];
  block3.forEach(([a, b, c, d], i) => { const y = 8 + 72 * i; cell(376, y, a); cell(376, y + 24, b); arrow(408, y + 8); cell(440, y, c); cell(440, y + 24, d); });
  const block4 = [[7, 4, 5, 4], [7, 5, 4, 5], [7, 3, 3, 3], [7, 2, 2, 2], [7, 1, 1, 1], [7, 6, 6, 6]];
  block4.forEach(([a, b, c, d], i) => { const y = 8 + 72 * i; cell(496, y, a); cell(496, y + 24, b); arrow(528, y + 8); cell(560, y, c); cell(560, y + 24, d); });
  list.push(label('Label1', 32, 280, 102, 24, null, Color.white, 24, true, 'center', '物の名前'));
  const legend = [[8, 312, 1, '目'], [8, 352, 2, '鼻'], [8, 392, 3, '口'], [128, 312, 4, '右耳'], [128, 352, 5, '左耳'],
    [128, 392, 6, '上向き鏡'], [240, 312, 7, '下向き鏡'], [240, 352, 8, '右向き鏡'], [240, 392, 9, '左向き鏡']];
  legend.forEach(([x, y, code, name], i) => { cell(x, y, code); list.push(white(`name${i}`, x + 32, y + 8, 12, name)); });
  list.push(button('return1', 384, 384, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' }));
  return list;
}

function teku() {
  const list = [];
  let n = 0;
  const cell = (x, y, code) => code && list.push(pic(`t${n++}`, x, y, 32, 24, `uitem${code}a`));
  const arrow = (x, y, down) => list.push({ ...pic(`t${n++}`, x, y, 32, down ? 24 : 32, down ? 'arrow_down' : 'arrow_right') });
  [1, 2, 3].forEach((code, k) => {
    const bx = 8 + 120 * k;
    const before = [code, 6, 6, 6, 6, 6, code, code, code];
    before.forEach((v, i) => { cell(bx, 8 + 24 * i, v); cell(bx + 64, 8 + 24 * i, code); });
    arrow(bx + 32, 104);
  });
  [1, 2, 3].forEach((code, k) => {
    const top = 248 + 96 * k;
    for (let i = 0; i < 6; ++i) {
      cell(8 + 32 * i, top, i === 0 ? code : 9);
      cell(8 + 32 * i, top + 48, code);
      cell(224 + 32 * i, top, i === 5 ? code : 8);
      cell(224 + 32 * i, top + 48, code);
    }
    arrow(88, top + 24, true);
    arrow(304, top + 24, true);
  });
  const earBlock = (top, a, b, arrowTop) => {
    const rows = [[a, b, 0], [a, b, 0], [a, b, 0], [8, 8, a], [a, b, a], [a, b, a], [a, b, a]];
    rows.forEach((row, i) => row.forEach((v, j) => {
      cell(440 + 32 * j, top + 24 * i, v);
      cell(568 + 32 * j, top + 24 * i, i === 3 && j < 2 ? (j === 0 ? a : b) : v);
    }));
    arrow(536, arrowTop);
  };
  earBlock(8, 4, 5, 80);
  earBlock(200, 1, 1, 272);
  list.push(white('Label1', 440, 376, 15, '（目の代わりに、鼻、口でも'), white('Label2', 440, 400, 15, '同様の結果を得ることができます）'));
  list.push(button('return1', 504, 488, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' }));
  return list;
}

function characters() {
  const list = [pic('face1', 16, 8, 96, 96, 'uface1a'), pic('face2', 392, 8, 96, 96, 'uface2a'),
    { ...label('Label1', 184, 32, null, 64, null, Color.yellow, 64, false, 'left', '姉妹'), room: 336 - 184 }];
  const figures = [['T 164', 'S 24', 'L 7', 'M 12'], ['T 156', 'S 23', 'L 3', 'M 9']];
  figures.forEach((lines, k) => lines.forEach((text, i) => list.push(label(`fig${k}${i}`, k ? 336 : 120, 16 + 24 * i, null, 19, null, k ? Color.fuchsia : Color.aqua, 19, true, 'left', text))));
  list.push(label('read1', 8, 112, null, 12, null, Color.aqua, 12, false, 'left', 'Kessel'), label('read2', 368, 112, null, 12, null, Color.fuchsia, 12, false, 'left', 'Kessel'));
  const rows = [['氏名', 'Kessel  TOVA', 'Kessel  LIRRA'], ['誕生日', '１２月２５日', '９月３日'], ['年齢', '２０歳', '１７歳'],
    ['血液型', 'Ｏ型', 'Ｂ型'], ['職業', '大学生', '高校生'], ['特技', 'そろばん', 'なわとび'], ['趣味', '読書', 'カラオケ'],
    ['好きな食べ物', 'ショートケーキ', 'いちご'], ['嫌いな食べ物', 'カキ(OYSTER)', 'らっきょう']];
  rows.forEach(([field, a, b], i) => {
    const y = 128 + 32 * i;
    list.push(label(`f${i}`, 208, y, null, 24, null, Color.lime, 24, false, 'left', field),
      label(`a${i}`, 8, y, null, 24, null, Color.aqua, 24, false, 'left', a),
      label(`b${i}`, 368, y, null, 24, null, Color.fuchsia, 24, false, 'left', b));
  });
  list.push(button('return1', 208, 416, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' }));
  return list;
}

function editor() {
  const digits = '１２３４５６７８９';
  const list = [white('Label33', 56, 8, 12, '１から９までの数字を入力して下さい')];
  for (let p = 1; p <= 8; ++p) list.push(label(`row${p}`, 8, 200 - 24 * (p - 1), 24, 19, Color.yellow, Color.black, 19, true, 'center', digits[p - 1]));
  for (let s = 1; s <= 6; ++s) {
    list.push(label(`col${s}`, 40 + 40 * (s - 1), 232, 33, 19, Color.aqua, Color.black, 19, true, 'center', digits[s - 1]));
    for (let p = 1; p <= 8; ++p) list.push({ kind: 'input', name: `pa${s}${p}`, x: 40 + 40 * (s - 1), y: 200 - 24 * (p - 1), w: 33, h: 20, max: 1 });
  }
  const legend = [[1, 288, 16], [2, 288, 48], [3, 288, 80], [4, 288, 112], [5, 288, 144], [6, 376, 16], [7, 376, 48], [8, 376, 80], [9, 376, 112]];
  for (const [code, x, y] of legend) {
    list.push(pic(`Image${code}`, x, y, 32, 24, `uitem${code}a`), label(`Label${14 + code}`, x + 40, y, 27, 24, null, Color.white, 24, true, 'left', `=${code}`));
  }
  list.push(label('Label24', 288, 184, 24, 19, Color.yellow, Color.black, 19, true, 'center', '数'),
    white('Label26', 312, 184, 19, '=順番'),
    white('Label28', 280, 208, 12, '（最初は１から８、次は８から１、'),
    white('Label29', 288, 224, 12, 'その後、交互になります）'),
    label('Label25', 288, 248, 33, 19, Color.aqua, Color.black, 19, true, 'center', '数'),
    white('Label27', 328, 248, 19, '=位置'),
    white('Label2', 8, 280, 12, 'ＮＯＲＭの設定をします（一人で特訓モードのみ有効です）'),
    { kind: 'input', name: 'psc', x: 112, y: 296, w: 57, h: 20, max: 5 },
    white('Label1', 32, 320, 12, '１から９９９９９までの数字を入力して下さい'),
    white('Label3', 8, 352, 12, '下向きの鏡が落ちてくるタイムを設定します(一人で特訓モードのみ有効です）'),
    { kind: 'input', name: 'ptm', x: 120, y: 368, w: 41, h: 20, max: 2 },
    white('Label4', 40, 392, 12, '１から９９までの数字を入力して下さい'),
    button('return1', 360, 392, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' }));
  return list;
}

const ctx = { title: 'TMenuForm', versus: 'TMainForm', training: 'TSubForm' };

// Every screen: its caption, client size, translation context and elements.
export const screens = {
  title: {
    caption: 'Rindel Ver1.0 - タイトル', w: 602, h: 433, context: ctx.title, elements: [
      pic('Image1', 0, 0, 600, 216, 'title'),
      pic('face1', 72, 232, 96, 96, 'uface1a'),
      pic('face2', 432, 232, 96, 96, 'uface2a'),
      label('Label2', 72, 328, 96, 21, null, Color.aqua, 21, true, 'center', 'TOVA'),
      label('Label3', 432, 328, 96, 21, null, Color.fuchsia, 21, true, 'center', 'LIRRA'),
      button('one1', 232, 232, 137, 33, '一人で特訓(&O)', { hint: '対戦プレーではありません', icon: 'button_one', command: 'mode training', size: 16 }),
      button('two1', 232, 280, 137, 33, '二人で対戦(&B)', { hint: '一人ではプレーできません', icon: 'button_two', command: 'mode versus', size: 16 }),
      button('end1', 256, 328, 89, 33, '終了(&X)', { hint: 'ゲームを終了します', icon: 'button_end', command: 'end', size: 16 }),
      label('Label1', 200, 400, 395, 27, null, Color.white, 27, false, 'left', 'Presented by the Rindel team'),
    ],
  },
  versus: { caption: 'Rindel Ver1.0 - 二人で対戦', w: 657, h: 394, context: ctx.versus, menu: true,
    elements: playOrder([bar('Label1', 0, 0, 16, 392), bar('Label5', 640, 0, 16, 392), bar('Label7', 16, 0, 624, 16), bar('Label8', 16, 376, 624, 16),
      bar('Label2', 208, 16, 16, 360), bar('Label4', 432, 16, 16, 360), bar('Label3', 320, 88, 16, 288), bar('Label15', 224, 72, 208, 16),
      bar('Label17', 224, 112, 208, 16), bar('Label18', 224, 248, 208, 16), bar('Label22', 224, 312, 208, 16), ...sideA, ...sideB, ...versusMiddle]) },
  training: { caption: 'Rindel Ver1.0 - 一人で特訓', w: 449, h: 394, context: ctx.training, menu: true,
    elements: playOrder([bar('Label1', 0, 0, 16, 392), bar('Label2', 208, 16, 16, 360), bar('Label4', 432, 16, 16, 360), bar('Label7', 16, 0, 432, 16),
      bar('Label8', 16, 376, 432, 16), bar('Label3', 320, 128, 16, 248), bar('Label15', 224, 72, 208, 16), bar('Label17', 224, 112, 208, 16),
      bar('Label18', 224, 248, 208, 16), bar('Label22', 224, 312, 208, 16), ...sideA, ...trainingMiddle]) },
  Mw1Form: { caption: '結果', w: 329, h: 290, context: 'Rindel', elements: versusResult(true) },
  Mw2Form: { caption: '結果', w: 329, h: 290, context: 'Rindel', elements: versusResult(false) },
  SwForm: { caption: '結果', w: 290, h: 290, context: 'Rindel', elements: trainingResult(true) },
  SlForm: { caption: '結果', w: 290, h: 290, context: 'Rindel', elements: trainingResult(false) },
  SousaForm: { caption: 'Rindel Ver1.0 - 操作表', w: 418, h: 273, context: 'TSousaForm', elements: [
    white('Label1', 8, 8, 24, 'PLAYER1     PLAYER2', { pre: true }),
    white('Label2', 136, 40, 12, '（二人で対戦モードのみ）'),
    white('Label3', 8, 64, 27, "  'A','a'         '4'       … 左へ移動 ", { pre: true }),
    white('Label4', 7, 104, 27, "  'D','d'         '6'       … 右へ移動 ", { pre: true }),
    white('Label5', 6, 144, 27, "  'S','s'         '5'       … 決定 ", { pre: true }),
    white('Label7', 0, 192, 12, '*KEYは「ポン、ポン」とたたくように入力して下さい（二人で対戦モードのみ）'),
    white('Label6', 0, 216, 12, '*NUM LOCK をして下さい（二人で対戦モードのみ）'),
    button('return1', 168, 240, 75, 25, '&OK', { hint: 'ゲームに戻ります', command: 'ok' })] },
  HelpForm: { caption: 'Rindel Ver1.0 - 遊び方', w: 676, h: 451, context: 'THelpForm', elements: [
    { kind: 'memo', name: 'Memo1', x: 0, y: 0, w: 673, h: 449 }] },
  VhelpForm: { caption: 'Rindel Ver1.0 - ビジュアルヘルプ', w: 602, h: 425, context: 'TVhelpForm', elements: vhelp() },
  TekuForm: { caption: 'Rindel Ver1.0 - テクニック', w: 674, h: 523, context: 'TTekuForm', elements: teku() },
  ChForm: { caption: 'Rindel Ver1.0 - キャラクター紹介', w: 506, h: 450, context: 'TChForm', elements: characters() },
  AboutBox: { caption: 'ﾊﾞｰｼﾞｮﾝ情報', w: 294, h: 214, context: 'TAboutBox', background: Color.purple, elements: [
    { ...label('Panel1', 8, 8, 277, 158, Color.fuchsia, Color.black, 0, false, 'left', ''), panel: true },
    pic('ProgramIcon', 16, 24, 32, 32, 'program_icon'),
    label('ProductName', 54, 16, null, 48, null, Color.black, 48, true, 'left', 'Rindel'),
    label('Version', 126, 103, null, 24, null, Color.black, 24, false, 'left', 'Version 1.0'),
    label('Comments', 32, 142, null, 16, null, Color.black, 16, false, 'left', '鏡で顔のパーツをそろえよう'),
    button('OKButton', 118, 175, 64, 33, '&OK', { hint: 'ゲームに戻ります', command: 'ok' })] },
  St15Form: { caption: 'Rindel Ver1.0 - オリジナルステージの設定', w: 458, h: 427, context: 'TSt15Form', elements: editor() },
};

// The modal screens the help menu opens, by the command name that opens them.
export const helpItems = [
  ['sousashow', '操作表(&W)', 'SousaForm'], ['playshow', '遊び方(&P)', 'HelpForm'], ['vhelpshow', 'ビジュアルヘルプ(&V)', 'VhelpForm'],
  ['tekushow', 'テクニック(&T)', 'TekuForm'], ['chshow', 'キャラクター紹介(&C)', 'ChForm'], null, ['aboutshow', 'バージョン情報(&A)', 'AboutBox'],
];
