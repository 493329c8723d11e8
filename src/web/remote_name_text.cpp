#include "web/remote_name_text.h"

#include <algorithm>

#include "data/json_document.h"
#include "data/json_parser.h"
#include "foundation/hex_digit.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "platform/code_page_codec.h"
#include "web/service_text.h"
#include "web/task_list_entries.h"

namespace {

constexpr const char* kCurlyApostrophe = "%E2%80%99";
constexpr char kHex[] = "0123456789ABCDEF";

bool NeedsJsonEscape(unsigned char byte) {
  return byte == '"' || byte == '\\' || byte < 0x20;
}

// The code unit of a surrogate's three-byte form (ED A0..BF 80..BF), or 0.
unsigned SurrogateOfBytes(unsigned char lead, unsigned char second, unsigned char third) {
  if (lead != 0xED || second < 0xA0 || second > 0xBF || third < 0x80 || third > 0xBF) {
    return 0;
  }
  // Example: ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800, and ED BF BF gives 0xDFFF.
  return 0xD000u | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
}

std::string UnitEscape(unsigned unit) {
  std::string escape = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    escape += kHex[(unit >> shift) & 15];
  }
  return escape;
}

// The byte that `encoded` gives at `at`: a "%XX" escape or a byte as it
// stands; `length` is set to the characters it takes.
unsigned char EncodedByteAt(const std::string& encoded, size_t at, size_t& length) {
  // An escape needs two more characters, so a "%" too near the end, or one followed by a non-hex
  // character, is taken as the byte "%" alone.
  if (encoded[at] == '%' && at + 2 < encoded.size() && HexDigitValue(encoded[at + 1]) >= 0 &&
      HexDigitValue(encoded[at + 2]) >= 0) {
    length = 3;
    return static_cast<unsigned char>(16 * HexDigitValue(encoded[at + 1]) +
                                      HexDigitValue(encoded[at + 2]));
  }
  length = 1;
  return static_cast<unsigned char>(encoded[at]);
}

// The code unit of a surrogate's three-byte form that starts at `at` of
// percent-encoded text, or 0; `length` is set to the characters it takes.
unsigned EncodedSurrogateAt(const std::string& encoded, size_t at, size_t& length) {
  size_t lengths[3] = {0, 0, 0};
  unsigned char bytes[3] = {0, 0, 0};
  size_t next = at;
  // Three bytes are read, each either escaped or literal: "%ED%A0%80" gives 0xD800 with length 9.
  // With fewer than three left the result is 0 and `length` is left as the caller set it.
  for (int k = 0; k < 3; ++k) {
    if (next >= encoded.size()) {
      return 0;
    }
    bytes[k] = EncodedByteAt(encoded, next, lengths[k]);
    next += lengths[k];
  }
  length = next - at;
  return SurrogateOfBytes(bytes[0], bytes[1], bytes[2]);
}

// A plain ASCII name (IsPlainAsciiText) that a JSON string holds as it is:
// no control character and no double quote.
bool IsJsonPlainAscii(const std::string& text) {
  return IsPlainAsciiText(text) && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == '"';
         });
}

// The bytes of a JSON-escaped name percent-encoded once as PercentEncodeBytes
// encodes, the space as "%20" and, when `curlyApostrophes`, the apostrophe as
// U+2019; a zero byte, which no escaped name holds, is left out as there.
std::string PercentEncodedJsonText(const std::string& escaped, bool curlyApostrophes) {
  std::string out;
  out.reserve(escaped.size() * 3);
  for (const char ch : escaped) {
    const auto c = static_cast<unsigned char>(ch);
    // Zero bytes are dropped, not encoded.
    if (c == 0) {
      continue;
    }
    if (c == '\'' && curlyApostrophes) {
      out += kCurlyApostrophe;
    } else if ((c >= 0x27 && c <= 0x2A) || c == '-' || c == '.' || c == '_' ||
               (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += ch;
    } else if (c == ' ') {
      out += "%20";
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string JsonEscapedUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(utf8[i]);
    // A surrogate check needs two bytes after this one, so a lead byte ED in the last two
    // positions is handled as an ordinary byte.
    const unsigned surrogate = i + 2 < utf8.size()
                                   ? SurrogateOfBytes(byte, static_cast<unsigned char>(utf8[i + 1]),
                                                      static_cast<unsigned char>(utf8[i + 2]))
                                   : 0;
    if (surrogate != 0) {
      out += UnitEscape(surrogate);
      i += 2;
    } else if (!NeedsJsonEscape(byte)) {
      out += utf8[i];
    } else if (byte >= 0x20) {
      out += '\\';
      out += utf8[i];
    } else {
      out += UnitEscape(byte);
    }
  }
  return out;
}

std::string JsonEscapeEncodedText(const std::string& encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size();) {
    size_t length = 1;
    // The text is already percent-encoded, so escapes are made on the decoded bytes and then
    // encoded again. Every other byte is copied in the form it had, escaped or literal.
    if (const unsigned surrogate = EncodedSurrogateAt(encoded, i, length); surrogate != 0) {
      out += PercentEncodeBytes(UnitEscape(surrogate), true);
    } else if (const unsigned char byte = EncodedByteAt(encoded, i, length);
               NeedsJsonEscape(byte)) {
      out += PercentEncodeBytes(JsonEscapedUtf8(std::string(1, static_cast<char>(byte))), true);
    } else {
      out.append(encoded, i, length);
    }
    i += length;
  }
  return out;
}

bool IsPlainAsciiText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte != 0 && byte < 0x80 && byte != '\\';
  });
}

bool IsUnicodeNotation(const std::string& text) {
  return FindText(text, "\\u") != -1;
}

std::string RemoteNameUtf8(const std::string& text) {
  if (IsPlainAsciiText(text)) {
    return text;
  }
  return IsUnicodeNotation(text) ? Utf16ToUtf8(DecodeUnicodeEscapes(text)) : TextToUtf8(text);
}

std::string RemoteNameJsonUtf8(const std::string& text) {
  if (IsPlainAsciiText(text)) {
    return text;
  }
  return Utf16ToUtf8KeepingSurrogates(RemoteNameUtf16(text));
}

std::string EncodeRemoteNameForJson(const std::string& text) {
  return PercentEncodeBytes(RemoteNameJsonUtf8(text), true);
}

std::string RemoteNameUtf16(const std::string& text) {
  return IsUnicodeNotation(text) ? DecodeUnicodeEscapes(text) : TextToUtf16(text, true);
}

std::u16string RemoteNameUnits(const std::string& text) {
  return LeBytesToUtf16(CutUtf16AtNul(RemoteNameUtf16(text)));
}

std::string EncodeRemoteQueryValue(const std::string& text) {
  return PercentEncodeBytes(RemoteNameUtf8(text), true);
}

std::string EncodeRemoteJsonText(const std::string& text, bool curlyApostrophes) {
  // A plain ASCII name without quotes or control bytes is already its own JSON-escaped UTF-8, so
  // it only needs percent-encoding.
  if (IsJsonPlainAscii(text)) {
    return PercentEncodedJsonText(text, curlyApostrophes);  // its own JSON-escaped UTF-8
  }
  return PercentEncodedJsonText(JsonEscapedUtf8(RemoteNameJsonUtf8(text)), curlyApostrophes);
}

std::string JsonTextOfRemoteName(const std::string& text) {
  return EscapeBeyondCodePage(Utf8TextToUtf16(JsonEscapedUtf8(RemoteNameJsonUtf8(text))), false);
}

std::string RemoteNameFromUtf16(const std::string& utf16) {
  const std::string units = CutUtf16AtNul(utf16);
  const std::string text = Utf16ToText(units);
  // Plain text holding "\u" would read as notation: such a name stays in it.
  if (TextToUtf16(text, true) == units && !IsUnicodeNotation(text)) {
    return text;
  }
  return EscapeToUnicodeNotation(units, true, true);
}

std::string RemoteNameForDisplay(const std::string& text) {
  return IsUnicodeNotation(text) ? RemoteNameFromUtf16(DecodeUnicodeEscapes(text)) : text;
}

std::string RemoteNameFromEncoded(const std::string& encoded) {
  return RemoteNameFromUtf16(Utf8TextToUtf16(UrlDecodeText(encoded, false)));
}

std::string JsonEncodedNameUnits(const std::string& encoded) {
  const std::string json = UrlDecodeText(encoded, false);
  JsonDocument document;
  // The decoded text is wrapped as a one-element JSON array so the parser resolves its escapes.
  // When that parse fails, the raw UTF-8 is converted and cut at its first zero unit.
  if (document.ParseUtf8("[\"" + json + "\"]", kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone)) {
    return JsonTextUnits(document, "[0]");
  }
  return CutUtf16AtNul(Utf8TextToUtf16(json));
}

std::string RemoteJsonTextUnits(const std::string& text) {
  if (IsJsonPlainAscii(text)) {
    // Each ASCII byte becomes a little-endian unit: "ab" gives 61 00 62 00.
    std::string units(2 * text.size(), '\0');  // little-endian: each byte, then a zero
    for (size_t i = 0; i < text.size(); ++i) {
      units[2 * i] = text[i];
    }
    return units;
  }
  // Other names make the full round trip: they are encoded for JSON without curly apostrophes,
  // then decoded back into units.
  return JsonEncodedNameUnits(EncodeRemoteJsonText(text, false));
}

std::string RemoteNameFromJsonEncoded(const std::string& encoded) {
  return RemoteNameFromUtf16(JsonEncodedNameUnits(encoded));
}
