// Saved progress and settings in the browser's storage: the same entries as
// the desktop's settings file, one JSON object under one key. What comes
// back from storage is checked entry by entry; anything out of place makes
// the whole store count as damaged, and the defaults are used.

export const kStoreKey = 'rindel.settings';
const kFormat = '1';

export const actions = ['left', 'right', 'select'];
// The keys each action has by default, in the desktop's portable key names.
export const standardKeys = [['A', 'D', 'S'], ['4', '6', '5']];
const switchKeys = ['versus/music', 'versus/effects', 'training/music', 'training/effects'];
const customNames = [];
for (let s = 1; s <= 6; ++s) for (let p = 1; p <= 8; ++p) customNames.push(`pa${s}${p}`);
customNames.push('psc', 'ptm');

export function defaults() {
  return {
    unlocked: [], character: 1, switchesOff: [false, false, false, false], custom: null,
    keys: standardKeys.map((row) => [...row]), opponent: ['0', '0'], language: 'ja',
  };
}

// Keys a player may take: letters, digits and a few named keys; the pause
// key and the menu's function keys stay the game's own.
export function bindableKey(name) {
  return /^[A-Z0-9]$/.test(name) || ['Left', 'Right', 'Up', 'Down', 'Space', 'Return', ',', '.', '/', ';', '-', '='].includes(name);
}

// Reads the store: {settings, damaged: why | null}.
export function load(storage) {
  const settings = defaults();
  let text;
  try {
    text = storage.getItem(kStoreKey);
  } catch {
    return { settings, damaged: null };
  }
  if (text === null) return { settings, damaged: null };
  const bad = (why) => ({ settings: defaults(), damaged: why });
  let file;
  try {
    file = JSON.parse(text);
  } catch {
    return bad('not readable');
  }
  if (file === null || typeof file !== 'object' || Array.isArray(file)) return bad('not readable');
  if (file['rindel/format'] !== kFormat) return bad('the entry "rindel/format" is out of range');
  const known = new Set(['rindel/format', 'progress/unlockedStages', 'progress/character', 'opponent/A', 'opponent/B',
    'window/language', ...switchKeys, ...customNames.map((n) => `customStage/${n}`)]);
  for (let p = 1; p <= 2; ++p) for (const a of actions) known.add(`keys/player${p}${a}`);
  for (const key of Object.keys(file)) {
    if (!known.has(key)) return bad(`the entry "${key}" is not known`);
    if (typeof file[key] !== 'string' || file[key].length > 64) return bad(`the entry "${key}" is out of range`);
  }
  const unlocked = file['progress/unlockedStages'] ?? '';
  for (const word of unlocked.split(' ').filter((w) => w !== '')) {
    const n = /^[0-9]{1,2}$/.test(word) ? Number(word) : NaN;
    if (!(n >= 2 && n <= 14)) return bad('the entry "progress/unlockedStages" is out of range');
    if (!settings.unlocked.includes(n)) settings.unlocked.push(n);
  }
  const character = file['progress/character'] ?? '1';
  if (character !== '1' && character !== '2') return bad('the entry "progress/character" is out of range');
  settings.character = Number(character);
  for (let i = 0; i < 4; ++i) {
    const value = file[switchKeys[i]] ?? 'on';
    if (value !== 'on' && value !== 'off') return bad(`the entry "${switchKeys[i]}" is out of range`);
    settings.switchesOff[i] = value === 'off';
  }
  if (customNames.some((n) => file[`customStage/${n}`] !== undefined)) {
    settings.custom = {};
    for (const n of customNames) {
      const value = file[`customStage/${n}`];
      const max = n === 'psc' ? 5 : n === 'ptm' ? 2 : 1;
      if (value === undefined || !new RegExp(`^[0-9]{1,${max}}$`).test(value)) return bad(`the entry "customStage/${n}" is out of range`);
      settings.custom[n] = value;
    }
  }
  for (let p = 0; p < 2; ++p) {
    for (let a = 0; a < 3; ++a) {
      const key = `keys/player${p + 1}${actions[a]}`;
      if (file[key] === undefined) continue;
      if (!bindableKey(file[key])) return bad(`the entry "${key}" is out of range`);
      settings.keys[p][a] = file[key];
    }
  }
  const all = settings.keys.flat();
  if (new Set(all).size !== all.length) return bad('two actions share a key');
  for (const [i, side] of ['A', 'B'].entries()) {
    const value = file[`opponent/${side}`] ?? '0';
    if (!['0', '1', '2', '3'].includes(value)) return bad(`the entry "opponent/${side}" is out of range`);
    settings.opponent[i] = value;
  }
  const language = file['window/language'] ?? 'ja';
  if (language !== 'ja' && language !== 'en') return bad('the entry "window/language" is out of range');
  settings.language = language;
  return { settings, damaged: null };
}

export function save(storage, settings) {
  const file = { 'rindel/format': kFormat };
  file['progress/unlockedStages'] = [...settings.unlocked].sort((a, b) => a - b).join(' ');
  file['progress/character'] = String(settings.character);
  switchKeys.forEach((key, i) => { file[key] = settings.switchesOff[i] ? 'off' : 'on'; });
  if (settings.custom) for (const n of customNames) file[`customStage/${n}`] = settings.custom[n];
  for (let p = 0; p < 2; ++p) for (let a = 0; a < 3; ++a) file[`keys/player${p + 1}${actions[a]}`] = settings.keys[p][a];
  file['opponent/A'] = settings.opponent[0];
  file['opponent/B'] = settings.opponent[1];
  file['window/language'] = settings.language;
  try {
    storage.setItem(kStoreKey, JSON.stringify(file));
    return true;
  } catch {
    return false;
  }
}

// What the start puts back, as the game's own command lines (the desktop's
// restored script), so a recording starting with them reaches the same state.
export function restoredLines(settings) {
  const lines = [];
  for (const n of [...settings.unlocked].sort((a, b) => a - b)) lines.push(`unlock ${n}`);
  const names = [['versus', 'boff1'], ['versus', 'woff1'], ['training', 'boff1'], ['training', 'woff1']];
  names.forEach(([screen, item], i) => { if (settings.switchesOff[i]) lines.push(`switch ${screen} ${item}`); });
  if (settings.custom) for (const n of customNames) lines.push(`edit ${n} ${settings.custom[n]}`);
  if (settings.character === 2) lines.push('character 2');
  ['A', 'B'].forEach((side, i) => { if (settings.opponent[i] !== '0') lines.push(`cpu ${side} ${settings.opponent[i]}`); });
  return lines;
}

// The settings the game's state now shows, beside the page's own choices.
export function fromState(state, previous) {
  const settings = { ...previous, keys: previous.keys.map((row) => [...row]) };
  settings.unlocked = (state.training.enabledStages ?? []).filter((n) => n >= 2 && n <= 14);
  settings.character = state.training.character === 2 ? 2 : 1;
  const off = (mode, item) => mode.checked.includes(item);
  settings.switchesOff = [off(state.versus, 'boff1'), off(state.versus, 'woff1'), off(state.training, 'boff1'), off(state.training, 'woff1')];
  const custom = {};
  for (const n of customNames) custom[n] = String(state.editor[n] ?? '');
  settings.custom = customNames.every((n) => /^[0-9]+$/.test(custom[n])) ? custom : previous.custom;
  settings.opponent = ['A', 'B'].map((side) => String(state.versus[side].cpu ?? 0));
  return settings;
}
