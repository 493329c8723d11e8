// The single rename's judgement of its replies (the submission, busy answers,
// the task polls), each part of the input one reply; and the bytes a result
// log entry is written as, the whole input an entry: its quick route for
// plain ASCII gives what the notation's conversion gives.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/unicode_notation.h"
#include "support/fuzz_session.h"
#include "support/fuzz_support.h"
#include "web/rename_item.h"
#include "web/result_log.h"

namespace {

void CheckEntryBytes(const std::string& entry) {
  FuzzCheckEqual("a result log entry's bytes", NotationTextToUtf8(entry) + "\r\n",
                 ResultLogEntryBytes(entry));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string entry(reinterpret_cast<const char*>(data), size);
  CheckEntryBytes(entry);
  for (char& c : entry) {
    c = static_cast<char>(c & 0x7f);  // most entries are ASCII
  }
  CheckEntryBytes(entry);
  PrepareFuzzEnvironment();
  ServeFuzzReplies(SplitFuzzInput(data, size));
  std::string path = "/a/it's.txt";
  std::string newName = "b.txt";
  RenameRemoteItem(FuzzSession(), path, newName, false, "123");
  return 0;
}
