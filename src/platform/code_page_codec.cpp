/*
 * Converts text between UTF-16 and either UTF-8 or code page 936. UTF-8 is encoded and decoded by
 * hand, and 936 goes through iconv. Any code page other than kCodePageUtf8 takes the 936 path. Bad
 * input never fails a call: decoding puts U+FFFD in place of each bad byte, and encoding to 936
 * writes "?" for each character it cannot hold. All-ASCII text skips conversion in both
 * directions. The 936 converters are thread-local iconv descriptors opened on first use with the
 * charset name current then, and each conversion resets the descriptor's state before it starts.
 */
#include "platform/code_page_codec.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace {

// Put in place of every undecodable byte and every unpaired surrogate.
constexpr char16_t kReplacement = u'\uFFFD';

// One iconv descriptor per direction and thread; iconv state is not shareable.
class IconvHandle {
 public:
  // iconv_open returns (iconv_t)-1 on failure, which is what Valid tests, and the destructor only
  // closes a valid descriptor.
  IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (Valid())
      iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return m_cd; }
  // Calling iconv with null buffers returns the descriptor to its initial shift state, so nothing
  // carries over from a previous conversion or from a skipped bad byte.
  void Reset() const { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t m_cd;
};

// The charset that both 936 descriptors are opened with; only the testing setter changes it.
std::atomic<const char*> g_cp936Charset{"CP936"};

// Opened on the first call in each thread. A later name change does not reach a thread that
// already holds its descriptor.
const IconvHandle& Cp936Decoder() {
  thread_local IconvHandle handle("UTF-16LE", g_cp936Charset.load());
  return handle;
}

const IconvHandle& Cp936Encoder() {
  thread_local IconvHandle handle(g_cp936Charset.load(), "UTF-16LE");
  return handle;
}

// Example: U+4E2D takes the three-byte branch and gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D and its low ten bits are 0x200,
// giving D83D DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

bool IsHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Decodes UTF-8; with allowSurrogates, three-byte encodings of surrogates are
// taken as code units (CESU-8). Each invalid byte becomes one U+FFFD.
std::u16string DecodeUtf8(std::string_view in, bool allowSurrogates) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  const size_t n = in.size();
  // A continuation byte has the form 10xxxxxx; a position past the end is never one.
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t len = 0;
    char32_t min = 0;
    // C0, C1, F5 to FF and stray continuation bytes match no branch, so len stays 0 and the byte
    // is replaced.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
      min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
      min = 0x10000;
    }
    bool ok = len != 0;
    for (size_t k = 1; ok && k < len; ++k) {
      if (!cont(i + k))
        ok = false;
      else
        cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    }
    // Rejects overlong forms and values past U+10FFFF. For example, E0 80 80 decodes to 0, which
    // is below the three-byte minimum of 0x800.
    if (ok && (cp < min || cp > 0x10FFFF))
      ok = false;
    if (ok && cp >= 0xD800 && cp <= 0xDFFF && !allowSurrogates)
      ok = false;
    // Only one byte is skipped, so the following bytes are read again as leads. For example, E4 B8
    // 41 gives U+FFFD, U+FFFD, then "A".
    if (!ok) {
      out += kReplacement;
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t u = in[i];
    // A valid pair becomes one four-byte sequence. A lone surrogate is written as the UTF-8 of
    // U+FFFD, EF BF BD.
    if (IsHigh(u) && i + 1 < in.size() && IsLow(in[i + 1])) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string DecodeCp936(std::string_view in) {
  // ASCII bytes are the same characters in code page 936: most names and
  // every request address need no converter.
  if (Cp936AsciiRunEnd(in, 0, in.size()) == in.size())
    return std::u16string(in.begin(), in.end());
  std::u16string out;
  const IconvHandle& cd = Cp936Decoder();
  // Without a converter, ASCII bytes still map one to one and every other byte becomes U+FFFD.
  if (!cd.Valid()) {
    for (unsigned char c : in)
      out += c < 0x80 ? static_cast<char16_t>(c) : kReplacement;
    return out;
  }
  cd.Reset();
  // Starts with one code unit per input byte plus one; an E2BIG doubles the buffer and the loop
  // resumes where iconv stopped.
  out.resize(in.size() + 1);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t produced = 0;
  while (srcLeft > 0) {
    char* dst = reinterpret_cast<char*>(out.data() + produced);
    // iconv counts in bytes, two per UTF-16 unit, while `produced` counts units.
    size_t dstLeft = (out.size() - produced) * 2;
    const size_t before = dstLeft;
    const size_t rc = iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft);
    produced += (before - dstLeft) / 2;
    // Any result other than -1 means the whole input was converted.
    if (rc != static_cast<size_t>(-1))
      break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 4);
      continue;
    }
    // EILSEQ or EINVAL (truncated at the end): one replacement per bad byte.
    if (produced >= out.size())
      out.resize(out.size() * 2 + 4);
    // src is left at the offending byte: it is replaced, skipped, and the state reset before the
    // loop continues.
    out[produced++] = kReplacement;
    ++src;
    --srcLeft;
    cd.Reset();
  }
  out.resize(produced);
  return out;
}

std::string EncodeCp936(std::u16string_view in) {
  // Each unit below 0x80 is the same byte in 936, so it is narrowed directly.
  if (std::all_of(in.begin(), in.end(), [](char16_t u) { return u < 0x80; }))
    return std::string(in.begin(), in.end());
  std::string out;
  const IconvHandle& cd = Cp936Encoder();
  if (!cd.Valid()) {
    for (char16_t u : in)
      out += u < 0x80 ? static_cast<char>(u) : '?';
    return out;
  }
  cd.Reset();
  // Two bytes per input unit plus four, grown by doubling on E2BIG.
  out.resize(in.size() * 2 + 4);
  char* src = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
  size_t srcLeft = in.size() * 2;
  size_t produced = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + produced;
    size_t dstLeft = out.size() - produced;
    const size_t before = dstLeft;
    const size_t rc = iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft);
    produced += before - dstLeft;
    if (rc != static_cast<size_t>(-1))
      break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 4);
      continue;
    }
    // A character the code page cannot hold, or an unpaired surrogate: one "?"
    // for the whole character.
    if (produced >= out.size())
      out.resize(out.size() * 2 + 4);
    out[produced++] = '?';
    // src points at the unit iconv refused. A high unit followed by a low one skips all four
    // bytes, so U+1F600 becomes a single "?".
    const char16_t u = *reinterpret_cast<const char16_t*>(src);
    size_t skip = 2;
    if (IsHigh(u) && srcLeft >= 4 && IsLow(*reinterpret_cast<const char16_t*>(src + 2)))
      skip = 4;
    // Keeps the skip within the input when fewer bytes remain than the pair would take.
    if (skip > srcLeft)
      skip = srcLeft;
    src += skip;
    srcLeft -= skip;
    cd.Reset();
  }
  out.resize(produced);
  return out;
}

}  // namespace

// Every value other than kCodePageUtf8 is decoded as code page 936.
std::u16string DecodeToUtf16(std::string_view bytes, unsigned codePage) {
  if (codePage == kCodePageUtf8)
    return DecodeUtf8(bytes, false);
  return DecodeCp936(bytes);
}

std::string EncodeFromUtf16(std::u16string_view units, unsigned codePage) {
  if (codePage == kCodePageUtf8)
    return EncodeUtf8(units);
  return EncodeCp936(units);
}

// Each surrogate encoded alone as three bytes is kept as its code unit.
std::u16string DecodeCesu8ToUtf16(std::string_view bytes) {
  return DecodeUtf8(bytes, true);
}

std::string Cp936ToUtf8(std::string_view text) {
  // ASCII is the same in both; request addresses and header lines mostly are.
  if (Cp936AsciiRunEnd(text, 0, text.size()) == text.size())
    return std::string(text);
  // Goes through UTF-16: 936 is decoded first, then encoded as UTF-8.
  return EncodeUtf8(DecodeCp936(text));
}

std::string Utf8ToCp936(std::string_view utf8) {
  // Invalid UTF-8 first becomes U+FFFD, which the 936 encoder then handles like any other
  // character.
  return EncodeCp936(DecodeUtf8(utf8, false));
}

std::string Utf16ToLeBytes(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    // Low byte first: U+4E2D gives the bytes 2D 4E.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::u16string LeBytesToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // An odd trailing byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return out;
}

bool CodePageConverterAvailable() {
  // Opens fresh descriptors instead of the thread-local ones, and closes them on return.
  const IconvHandle decoder("UTF-16LE", g_cp936Charset.load());
  const IconvHandle encoder(g_cp936Charset.load(), "UTF-16LE");
  return decoder.Valid() && encoder.Valid();
}

void SetCp936CharsetNameForTesting(const char* name) {
  // A null name restores "CP936". Only threads that have not yet opened their descriptors see the
  // change.
  g_cp936Charset = name != nullptr ? name : "CP936";
}
