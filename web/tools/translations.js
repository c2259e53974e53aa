// Reads a Qt translation file (.ts, XML) into {context: {source: translation}}.
// Only the plain structure the project's file uses: <context><name>,
// <message><source>, <translation>; unfinished or empty translations are
// left out, so the page shows the Japanese caption as the desktop does.
const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

export function unescapeXml(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (whole, name) => {
    if (name[0] === '#') {
      const code = name[1] === 'x' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return Number.isFinite(code) && code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    }
    return entities[name] ?? whole;
  });
}

export function parseTranslations(xml) {
  const result = {};
  for (const context of xml.matchAll(/<context>([\s\S]*?)<\/context>/g)) {
    const name = /<name>([\s\S]*?)<\/name>/.exec(context[1]);
    if (!name) continue;
    const table = (result[unescapeXml(name[1].trim())] ??= {});
    for (const message of context[1].matchAll(/<message>([\s\S]*?)<\/message>/g)) {
      const source = /<source>([\s\S]*?)<\/source>/.exec(message[1]);
      const translation = /<translation(\s[^>]*)?>([\s\S]*?)<\/translation>/.exec(message[1]);
      if (!source || !translation) continue;
      if (/type="(unfinished|obsolete|vanished)"/.test(translation[1] ?? '')) continue;
      if (translation[2] === '') continue;
      table[unescapeXml(source[1])] = unescapeXml(translation[2]);
    }
  }
  return result;
}
