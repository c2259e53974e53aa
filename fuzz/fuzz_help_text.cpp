// Any bytes as the help text: some text, with no broken characters in it.
#include <cstddef>
#include <cstdint>

#include "ui/text/help_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      rindel::ui::decodeHelpText(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (text.contains(QLatin1Char('\r'))) __builtin_trap();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (text.at(i).isSurrogate()) {
      __builtin_trap();
    }
  }
  return 0;
}
