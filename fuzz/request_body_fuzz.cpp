// Every file operation's body names exactly its items, whatever the name:
// the input is a name in the program's text (plain code page 936 or
// backslash-u notation); the copy, move, delete, rename and batch bodies are
// built for a path of it (and, for the copy and the move, a target folder of
// it), and each body's list, read as JSON, must give back exactly the
// source, the target and the new name, item by item. The dictionary holds
// the texts the bodies are made of. Also: a reply quoted in a log reads back
// as the bytes received, and the name a body sends reads back as the name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/json_document.h"
#include "data/json_parser.h"
#include "foundation/text_encodings.h"
#include "foundation/text_file_encoding.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_request.h"
#include "platform/code_page_codec.h"
#include "support/fuzz_support.h"
#include "web/delete_paths.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"
#include "web/result_log.h"
#include "web/task_list_entries.h"

namespace {

std::string Units(const std::string& text) {
  return CutUtf16AtNul(RemoteNameUtf16(text));
}

bool HoldsSlash(const std::string& units) {
  return LeBytesToUtf16(units).find(u'/') != std::u16string::npos;
}

// A new name as the rename bodies send it: a name in plain text has its
// apostrophes written as U+2019.
std::string NewNameUnits(const std::string& text) {
  std::u16string units = LeBytesToUtf16(Units(text));
  if (!IsUnicodeNotation(text)) {
    for (char16_t& unit : units) {
      unit = unit == u'\'' ? u'\u2019' : unit;
    }
  }
  return Utf16ToLeBytes(units);
}

JsonDocument ListOfBody(const char* what, const std::string& body) {
  JsonDocument list;
  if (body.rfind("filelist=", 0) != 0 ||
      !list.ParseUtf8(UrlDecodeText(body.substr(9), false), kJsonDecodeUnicodeEscapes)) {
    FuzzMismatch(what, "a JSON list", body);
  }
  return list;
}

void CheckCount(const char* what, const JsonDocument& list, int count) {
  FuzzCheckEqual(what, std::to_string(count), std::to_string(list.GetCount("")));
}

void CheckText(const char* what, const JsonDocument& list, const std::string& at,
               const std::string& units) {
  FuzzCheckEqual(what, units, JsonTextUnits(list, at));
}

void CheckBodies(const std::string& name) {
  const std::string source = "/d/" + name;
  const std::string folder = "/t/" + name;
  const std::string newName = "n" + name;
  // The copy makes doubled slashes of its paths single and names an item by
  // what follows the last "/" of its path: names that hold no "/", in their
  // text or in what their notation writes ("\u002F", or "\u2F" and two more
  // characters, which the decoder reads as "/" as earlier versions did).
  if (!HoldsSlash(Units(name))) {
    const JsonDocument copy = ListOfBody(
        "copy", BuildCopyBody({source, "/d/x.txt"}, EncodeRemoteNameForJson(folder), false));
    CheckCount("copy items", copy, 2);
    CheckText("copy path", copy, "[0].path", Units(source));
    CheckText("copy dest", copy, "[0].dest", Units(folder));
    CheckText("copy newname", copy, "[0].newname", Units(name));
    CheckText("copy second path", copy, "[1].path", Units("/d/x.txt"));
  }
  const JsonDocument move = ListOfBody(
      "move", BuildMoveBody(EncodeRemoteNameForJson(source), EncodeRemoteNameForJson(folder),
                            EncodeRemoteNameForJson(name)));
  CheckCount("move items", move, 1);
  CheckText("move path", move, "[0].path", Units(source));
  CheckText("move dest", move, "[0].dest", Units(folder));
  CheckText("move newname", move, "[0].newname", Units(name));

  const JsonDocument deletion = ListOfBody(
      "delete",
      BuildDeleteBody({EncodeRemoteJsonText(source, false), EncodeRemoteJsonText(folder, false)}));
  CheckCount("delete items", deletion, 2);
  CheckText("delete path", deletion, "[0]", Units(source));
  CheckText("delete second path", deletion, "[1]", Units(folder));

  const JsonDocument rename = ListOfBody("rename", BuildRenameBody(source, newName, "7"));
  CheckCount("rename items", rename, 1);
  CheckText("rename path", rename, "[0].path", Units(source));
  CheckText("rename newname", rename, "[0].newname", NewNameUnits(newName));

  const JsonDocument batch =
      ListOfBody("batch", BuildBatchBody(MakeRenameBatchItem("1", source, newName) +
                                         MakeRenameBatchItem("2", folder, "m.txt")));
  CheckCount("batch items", batch, 2);
  CheckText("batch path", batch, "[0].path", Units(source));
  CheckText("batch newname", batch, "[0].newname", NewNameUnits(newName));
  CheckText("batch second path", batch, "[1].path", Units(folder));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string name = input.substr(0, input.find('\0'));
  CheckBodies(name);
  FuzzCheckEqual("a body's name reads back as the name, every escape as its character", Units(name),
                 JsonEncodedNameUnits(EncodeRemoteJsonText(name, false)));
  // The whole input as a reply: UTF-8 text is quoted in a log as its own
  // bytes, each zero byte as the six characters of its JSON escape.
  const bool ascii = std::all_of(input.begin(), input.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || (LooksLikeUtf8(input) && !input.starts_with(kUtf8ByteOrderMark))) {
    std::string received;
    for (const char c : input) {
      received += c == '\0' ? std::string(kZeroInLog) : std::string(1, c);
    }
    FuzzCheckEqual("a quoted reply reads back as received", received,
                   NotationTextToUtf8(ReplyInLog(input)));
  }
  return 0;
}
