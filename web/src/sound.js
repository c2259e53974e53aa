// Sound through Web Audio: what the engine tells its five players to do.
// The build renders the tune with the game's own renderer and compresses it
// and the six voices (sound/*.opus). Nothing sounds before the player's
// first key or click, as browsers require; music asked for before then
// starts at that moment.
const base = new URL('sound/', document.baseURI);
const compressed = (file) => new URL(file.replace(/\.(wav|mid)$/i, '.opus'), base).href;
const known = /^(Velmo\.mid|(TOVA|LIRRA)[123]\.wav)$/;

export class Sound {
  constructor() {
    this.context = null;
    this.opened = new Map();   // player -> file name
    this.buffers = new Map();  // file name -> Promise<AudioBuffer | null>
    this.playing = new Map();  // player -> source node
    this.musicWanted = false;
    this.played = [];          // what was started, for the tests
  }

  unlock() {
    if (this.context || typeof AudioContext === 'undefined') return;
    this.context = new AudioContext();
    if (this.musicWanted) this.play('MediaBgm');
  }

  buffer(file) {
    if (!known.test(file) || !this.context) return null;
    if (!this.buffers.has(file)) {
      this.buffers.set(file, fetch(compressed(file)).then((r) => (r.ok ? r.arrayBuffer() : Promise.reject()))
        .then((bytes) => this.context.decodeAudioData(bytes)).catch(() => null));
    }
    return this.buffers.get(file);
  }

  stop(player) {
    try {
      this.playing.get(player)?.stop();
    } catch { /* not started yet */ }
    this.playing.delete(player);
  }

  play(player) {
    const file = this.opened.get(player);
    const pending = file && this.buffer(file);
    if (!pending) return;
    pending.then((buffer) => {
      if (!buffer || (player === 'MediaBgm' && !this.musicWanted)) return;
      this.stop(player);
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      // The tune plays round; the engine's own loop would start it again.
      source.loop = player === 'MediaBgm';
      source.connect(this.context.destination);
      source.start();
      this.playing.set(player, source);
      this.played.push(file);
    });
  }

  event(e) {
    if (e.op === 'open' && e.file) this.opened.set(e.player, e.file);
    else if (e.op === 'stop' || e.op === 'rewind') {
      if (e.player === 'MediaBgm') this.musicWanted = false;
      this.stop(e.player);
    } else if (e.op === 'play') {
      if (e.player === 'MediaBgm') this.musicWanted = true;
      if (this.context) this.play(e.player);
    }
  }
}
