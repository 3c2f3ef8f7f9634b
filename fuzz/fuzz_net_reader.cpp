// Feeds arbitrary bytes to the ".net" reader. Besides crashes, hangs and
// oversized allocations (the sanitizers and libFuzzer's limits catch those),
// it checks two promises: a rejected file always gives the format message,
// and whatever was read writes out and reads back to the very same bytes.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "texts_doc.h"
#include "wendrel_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CWendrelDoc doc;
  QString error;
  if (!doc.LoadFromBuffer(bytes, &error)) {
    if (error != QString::fromUtf8(TEXT_DOC_BAD_FORMAT)) std::abort();
    if (doc.GetNetwork().NodeCount() != 0 || doc.GetZoom() != 1.0) std::abort();
    return 0;
  }
  const QByteArray saved = doc.SaveToBuffer();
  CWendrelDoc again;
  if (!again.LoadFromBuffer(saved, &error)) std::abort();
  if (again.SaveToBuffer() != saved) std::abort();
  return 0;
}
