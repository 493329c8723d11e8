#include "web/remote_name_text.h"

#include "data/json_document.h"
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

bool NeedsJsonEscape(unsigned char byte) {
  return byte == '"' || byte == '\\' || byte < 0x20;
}

}  // namespace

std::string JsonEscapedUtf8(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!NeedsJsonEscape(byte)) {
      out += c;
    } else if (byte >= 0x20) {
      out += '\\';
      out += c;
    } else {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string JsonEscapeEncodedText(const std::string& encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size();) {
    size_t length = 1;
    unsigned char byte = static_cast<unsigned char>(encoded[i]);
    if (byte == '%' && i + 2 < encoded.size() && HexDigitValue(encoded[i + 1]) >= 0 &&
        HexDigitValue(encoded[i + 2]) >= 0) {
      byte = static_cast<unsigned char>(16 * HexDigitValue(encoded[i + 1]) +
                                        HexDigitValue(encoded[i + 2]));
      length = 3;
    }
    if (NeedsJsonEscape(byte)) {
      out += PercentEncodeBytes(JsonEscapedUtf8(std::string(1, static_cast<char>(byte))), true);
    } else {
      out.append(encoded, i, length);
    }
    i += length;
  }
  return out;
}

bool IsUnicodeNotation(const std::string& text) {
  return FindText(text, "\\u") != -1;
}

std::string RemoteNameUtf8(const std::string& text) {
  return IsUnicodeNotation(text) ? Utf16ToUtf8(DecodeUnicodeEscapes(text)) : TextToUtf8(text);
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
  std::string encoded =
      ReplaceAllText(PercentEncodeBytes(JsonEscapedUtf8(RemoteNameUtf8(text)), true), "+", "%20");
  return curlyApostrophes ? ReplaceAllText(encoded, "'", kCurlyApostrophe) : encoded;
}

std::string JsonTextOfRemoteName(const std::string& text) {
  return EscapeBeyondCodePage(Utf8TextToUtf16(JsonEscapedUtf8(RemoteNameUtf8(text))), false);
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
  if (document.ParseUtf8("[\"" + json + "\"]")) {
    return JsonTextUnits(document, "[0]");
  }
  return CutUtf16AtNul(Utf8TextToUtf16(json));
}

std::string RemoteNameFromJsonEncoded(const std::string& encoded) {
  return RemoteNameFromUtf16(JsonEncodedNameUnits(encoded));
}
