// How names travel: decoded once from their notation and percent-encoded
// once, so decoding the query value gives the name's UTF-8 bytes back; a
// name written in backslash-u notation reads back as exactly its code units
// (a real backslash before "u" included); an encoded name made a JSON string
// reads back as the name, and one that needs no escape stays as it was; the
// display forms of any text. The quick routes for plain ASCII names give what
// the plain routes below give for every input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/hex_digit.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "support/fuzz_support.h"
#include "web/remote_name_text.h"
#include "web/rename_item.h"

namespace {

// "+" a space, "%XX" a byte: the service's reading of a query value.
std::string QueryValueBytes(const std::string& value) {
  std::string bytes;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+') {
      bytes += ' ';
    } else if (value[i] == '%' && i + 2 < value.size() && HexDigitValue(value[i + 1]) >= 0 &&
               HexDigitValue(value[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigitValue(value[i + 1]) * 16 + HexDigitValue(value[i + 2]));
      i += 2;
    } else {
      bytes += value[i];
    }
  }
  return bytes;
}

// The inside of a JSON string in the forms the program writes (\\, \" and
// \u00XX) read back; "?" after a backslash of any other form.
std::string JsonStringBytes(const std::string& json) {
  std::string bytes;
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      bytes += json[i];
    } else if (json[i + 1] == '\\' || json[i + 1] == '"') {
      bytes += json[++i];
    } else if (json.compare(i + 1, 3, "u00") == 0 && i + 5 < json.size() &&
               HexDigitValue(json[i + 4]) >= 0 && HexDigitValue(json[i + 5]) >= 0) {
      bytes += static_cast<char>(HexDigitValue(json[i + 4]) * 16 + HexDigitValue(json[i + 5]));
      i += 5;
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

// The plain routes, as the program took them before its quick routes.
std::string ReferenceRemoteNameUtf8(const std::string& text) {
  return IsUnicodeNotation(text) ? Utf16ToUtf8(DecodeUnicodeEscapes(text)) : TextToUtf8(text);
}

std::string ReferenceRemoteNameJsonUtf8(const std::string& text) {
  return Utf16ToUtf8KeepingSurrogates(RemoteNameUtf16(text));
}

std::string ReferenceEncodeRemoteJsonText(const std::string& text, bool curlyApostrophes) {
  std::string encoded = ReplaceAllText(
      PercentEncodeBytes(JsonEscapedUtf8(ReferenceRemoteNameJsonUtf8(text)), true), "+", "%20");
  return curlyApostrophes ? ReplaceAllText(encoded, "'", "%E2%80%99") : encoded;
}

std::string ReferenceRenameBody(const std::string& path, const std::string& newName,
                                const std::string& fsId) {
  const std::string id = fsId.empty() ? "" : "%22id%22%3A" + fsId + "%2C";
  return "filelist=%5B%7B" + id + "%22path%22%3A%22" + ReferenceEncodeRemoteJsonText(path, false) +
         "%22%2C%22newname%22%3A%22" +
         ReferenceEncodeRemoteJsonText(newName, !IsUnicodeNotation(newName)) + "%22%7D%5D";
}

void CheckQuickRoutes(const std::string& text) {
  FuzzCheckEqual("the quick UTF-8 route", ReferenceRemoteNameUtf8(text), RemoteNameUtf8(text));
  FuzzCheckEqual("the quick JSON UTF-8 route", ReferenceRemoteNameJsonUtf8(text),
                 RemoteNameJsonUtf8(text));
  for (const bool curly : {false, true}) {
    FuzzCheckEqual("the quick JSON text encoding", ReferenceEncodeRemoteJsonText(text, curly),
                   EncodeRemoteJsonText(text, curly));
  }
  FuzzCheckEqual("the quick JSON text units",
                 JsonEncodedNameUnits(ReferenceEncodeRemoteJsonText(text, false)),
                 RemoteJsonTextUnits(text));
  const std::string newName = "P_" + text.substr(text.size() / 2);
  for (const char* fsId : {"", "42"}) {
    FuzzCheckEqual("the rename body", ReferenceRenameBody(text, newName, fsId),
                   BuildRenameBody(text, newName, fsId));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckQuickRoutes(text);
  // The same bytes as ASCII, so that most inputs take the quick routes.
  std::string ascii = text;
  for (char& c : ascii) {
    c = static_cast<char>(c & 0x7f);
  }
  CheckQuickRoutes(ascii);
  const std::string utf8 = RemoteNameUtf8(text);
  FuzzCheckEqual("a query value decodes to the name's UTF-8 bytes", utf8,
                 QueryValueBytes(EncodeRemoteQueryValue(text)));
  const std::string units = CutUtf16AtNul(text, true);
  FuzzCheckEqual("backslash-u notation reads back as the name's code units", units,
                 DecodeUnicodeEscapes(EscapeToUnicodeNotation(units, true, true)));
  const std::string encoded = EncodeRemoteQueryValue(text);
  const std::string jsonEncoded = JsonEscapeEncodedText(encoded);
  FuzzCheckEqual("an encoded name made a JSON string reads back as the name", utf8,
                 JsonStringBytes(QueryValueBytes(jsonEncoded)));
  if (utf8.find_first_of(std::string("\"\\\0", 3)) == std::string::npos &&
      std::none_of(utf8.begin(), utf8.end(), [](char c) { return c > 0 && c < 0x20; })) {
    FuzzCheckEqual("an encoded name without a character to escape stays as it was", encoded,
                   jsonEncoded);
  }
  JsonTextOfRemoteName(text);
  IsUnicodeNotation(text);
  EncodeRemoteJsonText(text, true);
  // (An unpaired surrogate, which UTF-8 lacks, is logged in its notation.)
  if (RemoteNameJsonUtf8(text) == utf8) {
    FuzzCheckEqual(
        "a logged JSON path is the name that was sent", utf8,
        NotationTextToUtf8(RemoteNameFromJsonEncoded(EncodeRemoteJsonText(text, false))));
  }
  FuzzCheckEqual("the display form reads back as the name", utf8,
                 RemoteNameUtf8(RemoteNameForDisplay(text)));
  RemoteNameFromEncoded(EncodeRemoteJsonText(text, false));
  RemoteNameForDisplay(text);
  RemoteNameFromUtf16(text);
  RemoteNameFromEncoded(text);
  NotationTextToUtf8(text);
  return 0;
}
