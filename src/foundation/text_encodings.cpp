/*
 * Converts between local text, UTF-8 and UTF-16LE bytes, always going through a std::u16string.
 * Inputs are first cut at their first zero byte or zero code unit (UpToZeroByte, UnitsUpToZero).
 * They are then decoded with DecodeToUtf16 or encoded with EncodeFromUtf16 on the codec page that
 * CodecPage picks. Functions that deal with local text take the page from g_codePage.
 */
#include "foundation/text_encodings.h"

#include <algorithm>

#include "foundation/code_page.h"
#include "platform/code_page_codec.h"

namespace {

constexpr int kUtf8 = 65001;

unsigned CodecPage(int codePage) {
  // Every page number other than 65001 maps to the local codec, so 0, 936 and any others behave
  // alike.
  return codePage == kUtf8 ? kCodePageUtf8 : kCodePageLocal;
}

std::string_view UpToZeroByte(std::string_view bytes) {
  // find gives npos when there is no zero byte, and substr then keeps the whole view.
  return bytes.substr(0, bytes.find('\0'));
}

std::u16string UnitsUpToZero(std::string_view utf16) {
  std::u16string units = LeBytesToUtf16(utf16);
  // With no zero unit, find gives npos and min keeps every unit.
  units.resize(std::min(units.size(), units.find(u'\0')));
  return units;
}

}  // namespace

std::string MultiByteToUtf16(std::string_view bytes, int codePage) {
  const std::string_view text = UpToZeroByte(bytes);
  if (text.empty())
    return {};
  std::string out = Utf16ToLeBytes(DecodeToUtf16(text, CodecPage(codePage)));
  // Two zero bytes form one zero code unit as the terminator.
  out.append(2, '\0');
  return out;
}

std::string Utf16ToMultiByte(std::string_view utf16, int codePage) {
  const std::u16string units = UnitsUpToZero(utf16);
  if (units.empty())
    return {};
  return EncodeFromUtf16(units, CodecPage(codePage));
}

std::string Utf16ToTextInCodePage(std::string_view utf16, int codePage, bool useCodePage) {
  return Utf16ToMultiByte(utf16, useCodePage ? codePage : 0);
}

std::string Utf16ToText(std::string_view utf16) {
  return Utf16ToTextInCodePage(utf16, g_codePage, true);
}

std::string TextToUtf16(std::string_view text, bool cutTerminator) {
  std::string utf16 = MultiByteToUtf16(text, g_codePage);
  // Removing the terminator this way leaves an empty result for empty input.
  return cutTerminator ? CutUtf16AtNul(utf16, false) : utf16;
}

std::string TextToUtf8(std::string_view text) {
  return Utf16ToMultiByte(TextToUtf16(text), kUtf8);
}

std::string Utf16ToUtf8(std::string_view utf16) {
  return Utf16ToMultiByte(utf16, kUtf8);
}

std::string Utf16ToUtf8KeepingSurrogates(std::string_view utf16) {
  const std::u16string units = UnitsUpToZero(utf16);
  std::string out;
  size_t start = 0;  // the first unit not yet written
  // The loop runs one past the end so the last run of ordinary units is flushed at i == size. For
  // example A, D800, B: at i = 1 "A" is flushed and ED A0 80 written, then at i = 3 "B" is
  // flushed.
  for (size_t i = 0; i <= units.size(); ++i) {
    const bool high = i < units.size() && units[i] >= 0xD800 && units[i] < 0xDC00;
    const bool low = i < units.size() && units[i] >= 0xDC00 && units[i] < 0xE000;
    const bool paired =
        high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (paired) {
      // A valid pair is skipped over without moving `start`, so it is encoded as part of the
      // surrounding run.
      ++i;
      continue;
    }
    if (i < units.size() && !high && !low) {
      continue;
    }
    out += EncodeFromUtf16(std::u16string_view(units).substr(start, i - start), kCodePageUtf8);
    if (i < units.size()) {
      // D800 gives E0|0xD = ED, 80|(0x360 & 0x3F) = A0 and 80|0 = 80.
      out += static_cast<char>(0xE0 | (units[i] >> 12));
      out += static_cast<char>(0x80 | ((units[i] >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (units[i] & 0x3F));
    }
    start = i + 1;
  }
  return out;
}

std::string Utf8TextToUtf16(std::string_view text, int codePage) {
  return MultiByteToUtf16(text, codePage);
}

std::string DecodeUtf8Text(std::string_view utf8Text) {
  return Utf16ToText(Utf8TextToUtf16(utf8Text, kUtf8));
}

std::string DecodeUtf8Bytes(std::string_view utf8Bytes) {
  return Utf16ToText(MultiByteToUtf16(utf8Bytes, kUtf8));
}

std::string CutUtf16AtNul(std::string_view utf16, bool keepTerminator) {
  if (utf16.size() < 2)
    return {};
  size_t stop = 0;
  // Only whole code units are scanned, so an odd last byte is never included; "41 00 00 00" gives
  // "41 00".
  while (stop + 2 <= utf16.size() && (utf16[stop] != '\0' || utf16[stop + 1] != '\0'))
    stop += 2;
  if (stop == 0)
    return {};
  std::string out(utf16.substr(0, stop));
  if (keepTerminator)
    out.append(2, '\0');
  return out;
}

int Utf16Length(std::string_view utf16) {
  return static_cast<int>(UnitsUpToZero(utf16).size());
}

std::string Utf16BytesToText(std::string_view utf16) {
  std::u16string units = UnitsUpToZero(utf16);
  // A leading byte-order mark U+FEFF is dropped before encoding.
  if (!units.empty() && units.front() == u'\uFEFF')
    units.erase(0, 1);
  return EncodeFromUtf16(units, kCodePageLocal);
}
