#include "cp932.h"

#include <iconv.h>

#include <cerrno>

namespace {

bool IsAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One pair of converters per thread, opened on first use. glibc's "CP932" maps
// 0x5C and 0x7E to the backslash and the tilde, as the files expect.
class Converters {
 public:
  Converters() : m_toUtf8(iconv_open("UTF-8", "CP932")), m_fromUtf8(iconv_open("CP932", "UTF-8")) {}
  ~Converters() {
    if (m_toUtf8 != Invalid()) iconv_close(m_toUtf8);
    if (m_fromUtf8 != Invalid()) iconv_close(m_fromUtf8);
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  static Converters& ForThisThread() {
    thread_local Converters converters;
    return converters;
  }

  bool ToUtf8(std::string_view in, std::string* out) { return Run(m_toUtf8, in, 3, out); }
  bool FromUtf8(std::string_view in, std::string* out) { return Run(m_fromUtf8, in, 1, out); }

 private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input or fails; `growth` bounds the output size per
  // input byte, and the buffer grows should that bound ever be wrong.
  static bool Run(iconv_t cd, std::string_view in, size_t growth, std::string* out) {
    if (cd == Invalid()) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out->resize(in.size() * growth + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    for (;;) {
      char* dst = out->data() + done;
      size_t dstLeft = out->size() - done;
      const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      done = out->size() - dstLeft;
      if (r != static_cast<size_t>(-1)) break;
      if (errno != E2BIG) return false;  // invalid or incomplete sequence
      out->resize(out->size() * 2);
    }
    out->resize(done);
    return true;
  }

  iconv_t m_toUtf8;
  iconv_t m_fromUtf8;
};

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The next code point of `s` from `*pos`; U+FFFD for a malformed sequence,
// which then consumes one byte.
char32_t NextCodePoint(std::string_view s, size_t* pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(*pos);
  size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    ++*pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++*pos;
    return 0xFFFD;
  }
  if (*pos + len > s.size()) {
    ++*pos;
    return 0xFFFD;
  }
  for (size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(*pos + i);
    if ((b & 0xC0) != 0x80) {
      ++*pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    ++*pos;
    return 0xFFFD;
  }
  *pos += len;
  return c;
}

}  // namespace

bool Cp932ToUtf8(std::string_view cp932, std::string* utf8) {
  if (IsAscii(cp932)) {
    utf8->assign(cp932);
    return true;
  }
  return Converters::ForThisThread().ToUtf8(cp932, utf8);
}

bool Utf8ToCp932(std::string_view utf8, std::string* cp932) {
  if (IsAscii(utf8)) {
    cp932->assign(utf8);
    return true;
  }
  Converters& conv = Converters::ForThisThread();
  if (!conv.FromUtf8(utf8, cp932)) return false;
  // A few characters are stored as a look-alike and would come back changed.
  std::string back;
  return conv.ToUtf8(*cp932, &back) && back == utf8;
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string* utf8) {
  utf8->clear();
  utf8->reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xDC00 && c < 0xE000) return false;
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 1 == utf16.size()) return false;
      const char32_t low = utf16[i + 1];
      if (low < 0xDC00 || low >= 0xE000) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    AppendUtf8(c, utf8);
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t c = NextCodePoint(utf8, &pos);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}
