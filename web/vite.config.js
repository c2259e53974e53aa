// The page's build: the front end in src/, the pictures from the desktop's
// own SVG set, the English captions read from the desktop's translation
// file. The engine (build-web/, see web/engine) is copied beside it by
// `make web`.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { parseTranslations } from './tools/translations.js';

const root = fileURLToPath(new URL('..', import.meta.url));

// `import translations from 'virtual:translations'`: {context: {source: english}}.
function translations() {
  const id = 'virtual:translations';
  const file = `${root}translations/rindel_en.ts`;
  return {
    name: 'rindel-translations',
    resolveId: (name) => (name === id ? '\0' + id : null),
    load(name) {
      if (name !== '\0' + id) return null;
      this.addWatchFile(file);
      return `export default ${JSON.stringify(parseTranslations(readFileSync(file, 'utf8')))};`;
    },
  };
}

export default defineConfig({
  base: './',
  plugins: [translations()],
  server: { fs: { allow: [root] } },
  build: { target: 'es2022', assetsInlineLimit: 0, reportCompressedSize: false },
});
