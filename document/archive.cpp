#include "archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "cp932.h"

static_assert(std::endian::native == std::endian::little,
              "the archive copies numbers as they lie in memory");

namespace {

// Length prefix markers after the first byte 0xFF.
constexpr uint16_t kWideMarker = 0xFFFE;
constexpr uint16_t kLongMarker = 0xFFFF;

}  // namespace

CArchive::CArchive() : m_loading(false) {}

CArchive::CArchive(QByteArray bytes) : m_loading(true), m_buffer(std::move(bytes)) {}

void CArchive::Grow(size_t n) {
  const size_t capacity = std::max({m_size + n, m_size * 2, size_t{4096}});
  m_buffer.resize(static_cast<qsizetype>(capacity));
  m_data = m_buffer.data();
  m_capacity = capacity;
}

const QByteArray& CArchive::Buffer() const {
  if (IsStoring() && static_cast<size_t>(m_buffer.size()) != m_size) {
    // Shrinking keeps the allocation; the next store grows it again.
    m_buffer.resize(static_cast<qsizetype>(m_size));
    m_capacity = m_size;
  }
  return m_buffer;
}

void CArchive::WriteByte(uint8_t v) {
  Append(&v, 1);
}
void CArchive::WriteUInt16(uint16_t v) {
  Append(&v, 2);
}
void CArchive::WriteInt32(int32_t v) {
  Append(&v, 4);
}
void CArchive::WriteUInt32(uint32_t v) {
  Append(&v, 4);
}
void CArchive::WriteDouble(double v) {
  Append(&v, 8);
}

// 0..254: one byte; 255..65533: 0xFF and 16 bits; more: 0xFF 0xFFFF and 32
// bits. 0xFFFE and 0xFFFF are markers, so they never stand as 16-bit lengths.
void CArchive::WriteLength(uint64_t length) {
  if (length < 0xFF) {
    WriteByte(static_cast<uint8_t>(length));
  } else if (length < kWideMarker) {
    WriteByte(0xFF);
    WriteUInt16(static_cast<uint16_t>(length));
  } else {
    WriteByte(0xFF);
    WriteUInt16(kLongMarker);
    WriteUInt32(static_cast<uint32_t>(length));
  }
}

void CArchive::WriteString(const std::string& utf8) {
  std::string bytes;
  if (Utf8ToCp932(utf8, &bytes)) {
    WriteLength(bytes.size());
    Append(bytes.data(), bytes.size());
    return;
  }
  const std::u16string wide = Utf8ToUtf16(utf8);
  WriteByte(0xFF);
  WriteUInt16(kWideMarker);
  WriteLength(wide.size());
  Append(wide.data(), wide.size() * 2);
}

const char* CArchive::Take(size_t n) {
  if (n > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
  const char* p = m_buffer.constData() + m_pos;
  m_pos += n;
  return p;
}

uint8_t CArchive::ReadByte() {
  return static_cast<uint8_t>(*Take(1));
}

namespace {

// A field as stored: little-endian, like the machines this runs on.
template <class T>
T Load(const char* bytes) {
  T v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

}  // namespace

uint16_t CArchive::ReadUInt16() {
  return Load<uint16_t>(Take(2));
}
int32_t CArchive::ReadInt32() {
  return Load<int32_t>(Take(4));
}
uint32_t CArchive::ReadUInt32() {
  return Load<uint32_t>(Take(4));
}
double CArchive::ReadDouble() {
  return Load<double>(Take(8));
}

void CArchive::CheckCount(int64_t count, size_t minBytes) const {
  if (count > 0 && static_cast<uint64_t>(count) > Remaining() / minBytes)
    throw CArchiveException(CArchiveException::badFormat);
}

// The length after a first byte 0xFF and the 16-bit `word` that followed it.
uint64_t CArchive::ReadLength(uint16_t word) {
  return word == kLongMarker ? ReadUInt32() : word;
}

std::string CArchive::ReadString() {
  uint64_t length = ReadByte();
  bool wide = false;
  if (length == 0xFF) {
    const uint16_t word = ReadUInt16();
    if (word == kWideMarker) {
      wide = true;
      length = ReadByte();
      if (length == 0xFF) length = ReadLength(ReadUInt16());
    } else {
      length = ReadLength(word);
    }
  }
  std::string utf8;
  if (wide) {
    if (length > Remaining() / 2) throw CArchiveException(CArchiveException::endOfFile);
    const char* p = Take(length * 2);
    std::u16string units(length, u'\0');
    std::memcpy(units.data(), p, length * 2);
    if (!Utf16ToUtf8(units, &utf8)) throw CArchiveException(CArchiveException::badFormat);
  } else {
    const char* p = Take(length);
    if (!Cp932ToUtf8(std::string_view(p, length), &utf8))
      throw CArchiveException(CArchiveException::badFormat);
  }
  return utf8;
}
