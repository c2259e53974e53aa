// Sound through Web Audio: the voices the engine's players are told to
// play. Nothing is made before the player's first key or click, as browsers
// require; until then the engine's requests are only remembered.
const voiceUrls = import.meta.glob('../../media/*.wav', { eager: true, query: '?url', import: 'default' });

export class Sound {
  constructor() {
    this.context = null;
    this.opened = new Map();   // player -> file name
    this.buffers = new Map();  // file name -> Promise<AudioBuffer>
    this.playing = new Map();  // player -> source node
  }

  unlock() {
    if (this.context || typeof AudioContext === 'undefined') return;
    this.context = new AudioContext();
  }

  buffer(file) {
    const url = voiceUrls[`../../media/${file}`];
    if (!url || !this.context) return null;
    if (!this.buffers.has(file)) {
      this.buffers.set(file, fetch(url).then((r) => r.arrayBuffer()).then((bytes) => this.context.decodeAudioData(bytes)).catch(() => null));
    }
    return this.buffers.get(file);
  }

  event(e) {
    if (e.op === 'open' && e.file) {
      this.opened.set(e.player, e.file);
      return;
    }
    if (e.op === 'stop' || e.op === 'rewind') {
      this.playing.get(e.player)?.stop();
      this.playing.delete(e.player);
      return;
    }
    if (e.op !== 'play' || !this.context) return;
    const file = this.opened.get(e.player);
    const pending = file && this.buffer(file);
    if (!pending) return;
    pending.then((buffer) => {
      if (!buffer) return;
      this.playing.get(e.player)?.stop();
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      source.connect(this.context.destination);
      source.start();
      this.playing.set(e.player, source);
    });
  }
}
