#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include <QByteArray>

// Why a file could not be read.
class CArchiveException : public std::exception {
 public:
  enum Cause {
    endOfFile,  // the layout goes on past the last byte
    badFormat,  // a count, a length, an index or a text that cannot be right
  };
  explicit CArchiveException(Cause cause) : m_cause(cause) {}
  const char* what() const noexcept override {
    return m_cause == endOfFile ? "unexpected end of file" : "bad file format";
  }
  Cause m_cause;
};

// The little-endian archive of ".net" files. A loading archive reads from a
// byte buffer and throws CArchiveException when the bytes run out or make no
// sense; a storing archive appends to a byte buffer, which the caller writes.
class CArchive {
 public:
  // Storing into an empty buffer.
  CArchive();
  // Loading from `bytes`.
  explicit CArchive(QByteArray bytes);
  // A storing archive writes through a pointer into its own buffer: a copy
  // would write into the original's.
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_loading; }
  bool IsStoring() const { return !m_loading; }

  // Storing.
  void WriteByte(uint8_t v);
  void WriteUInt16(uint16_t v);
  void WriteInt32(int32_t v);
  void WriteUInt32(uint32_t v);
  void WriteDouble(double v);
  // A UTF-8 text in code page 932 behind its length prefix; a text that code
  // page 932 cannot hold is stored as UTF-16 instead, so that nothing is lost.
  void WriteString(const std::string& utf8);
  // The bytes stored so far.
  const QByteArray& Buffer() const;

  // Loading.
  uint8_t ReadByte();
  uint16_t ReadUInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  double ReadDouble();
  // Either form of text, returned as UTF-8.
  std::string ReadString();
  // Bytes read so far.
  size_t Position() const { return m_pos; }
  // Bytes not read yet.
  size_t Remaining() const { return static_cast<size_t>(m_buffer.size()) - m_pos; }
  // Fails with badFormat unless `count` records of at least `minBytes` each
  // could still follow: a count is checked before anything is sized by it.
  void CheckCount(int64_t count, size_t minBytes) const;

  // The usual insertion and extraction.
  CArchive& operator<<(uint8_t v) {
    WriteByte(v);
    return *this;
  }
  CArchive& operator<<(uint16_t v) {
    WriteUInt16(v);
    return *this;
  }
  CArchive& operator<<(int32_t v) {
    WriteInt32(v);
    return *this;
  }
  CArchive& operator<<(uint32_t v) {
    WriteUInt32(v);
    return *this;
  }
  CArchive& operator<<(double v) {
    WriteDouble(v);
    return *this;
  }
  CArchive& operator<<(const std::string& v) {
    WriteString(v);
    return *this;
  }
  CArchive& operator>>(uint8_t& v) {
    v = ReadByte();
    return *this;
  }
  CArchive& operator>>(uint16_t& v) {
    v = ReadUInt16();
    return *this;
  }
  CArchive& operator>>(int32_t& v) {
    v = ReadInt32();
    return *this;
  }
  CArchive& operator>>(uint32_t& v) {
    v = ReadUInt32();
    return *this;
  }
  CArchive& operator>>(double& v) {
    v = ReadDouble();
    return *this;
  }
  CArchive& operator>>(std::string& v) {
    v = ReadString();
    return *this;
  }

 private:
  void WriteLength(uint64_t length);
  uint64_t ReadLength(uint16_t word);
  const char* Take(size_t n);
  // Storing goes through a write position of its own rather than
  // QByteArray::append, whose checks cost more than the copy of a field:
  // a network of a million states stores some 30 million fields.
  void Append(const void* data, size_t n) {
    if (m_capacity - m_size < n) Grow(n);
    std::memcpy(m_data + m_size, data, n);
    m_size += n;
  }
  void Grow(size_t n);

  bool m_loading;
  // Loading: the bytes read. Storing: the bytes stored, and unused room
  // behind them until Buffer() trims it.
  mutable QByteArray m_buffer;
  size_t m_pos = 0;
  char* m_data = nullptr;
  size_t m_size = 0;
  mutable size_t m_capacity = 0;
};
