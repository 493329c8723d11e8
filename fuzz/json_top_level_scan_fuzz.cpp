// The scan of a text's top level against a parse of the same text into a
// document, on arbitrary bytes (nesting, node budget, blanks, BOM, non-ASCII
// and broken UTF-8, duplicate keys, keys of nested containers, top-level
// arrays and repeated top-level containers, text after the value):
// - JsonDocument::ScanUtf8 gives the code and position ParseUtf8 gives, says
//   "object" exactly when the parsed root is an object, and finds exactly the
//   asked keys that the root has as members;
// - IsServiceReply and IsTaskReply answer as their plain form over the parsed
//   document does.
//
// Input: byte 0 chooses the parse options (its low three bits), the rest is
// the text; the reply tests read the whole input as the reply.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/json_document.h"
#include "support/fuzz_support.h"
#include "web/unanswered_sends.h"

namespace {

constexpr std::string_view kKeys[] = {"errno", "task_errno", "status", "error_code", "",
                                      "a",     "a.b",        "a b",    "\"",         "\\",
                                      "\n",    "\r\n",       "'",      "[0]"};

// The reply tests as they were written over a parsed document.
bool ParseObject(const std::string& reply, JsonDocument& document) {
  const size_t first = reply.find_first_not_of(" \t\r\n");
  return first != std::string::npos && reply[first] == '{' && document.ParseUtf8(reply);
}

bool PlainIsServiceReply(const std::string& reply) {
  JsonDocument document;
  return ParseObject(reply, document) &&
         ((document.GetType("errno") != -1) || (document.GetType("task_errno") != -1) ||
          (document.GetType("status") != -1) || (document.GetType("error_code") != -1));
}

bool PlainIsTaskReply(const std::string& reply) {
  JsonDocument document;
  return ParseObject(reply, document) &&
         ((document.GetType("task_errno") != -1) || (document.GetType("status") != -1));
}

std::string Bit(bool value) {
  return value ? "true" : "false";
}

void CheckScan(const std::string& text, int32_t options) {
  JsonDocument document;
  int32_t code = 0;
  int32_t position = 0;
  document.ParseUtf8(text, options, &code, &position);
  const JsonTopLevelScan scan = JsonDocument::ScanUtf8(text, options, kKeys);
  FuzzCheckEqual("code", std::to_string(code), std::to_string(scan.code));
  FuzzCheckEqual("position", std::to_string(position), std::to_string(scan.errorPosition));
  const bool object = code == kJsonParseOk && document.GetType("") == 6;
  FuzzCheckEqual("object", Bit(object), Bit(scan.object));
  for (size_t k = 0; k < std::size(kKeys); ++k) {
    const bool member = object && document.GetMember("", std::string(kKeys[k])).HasNode();
    FuzzCheckEqual(("key " + std::string(kKeys[k])).c_str(), Bit(member),
                   Bit((scan.foundKeys >> k) & 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  FuzzCheckEqual("IsServiceReply", Bit(PlainIsServiceReply(reply)), Bit(IsServiceReply(reply)));
  FuzzCheckEqual("IsTaskReply", Bit(PlainIsTaskReply(reply)), Bit(IsTaskReply(reply)));
  if (size == 0)
    return 0;
  CheckScan(reply.substr(1), data[0] & 7);
  return 0;
}
