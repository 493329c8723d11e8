/*
 * Turns a file operation's JSON reply into one outcome per named item, in reply order. It reads a
 * task's "list" entries when there are any, or else a synchronous reply's "info" entries. A reply
 * that fails to parse gives no outcomes.
 */
#include "web/task_list_entries.h"

#include "data/json_parser.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "web/remote_name_text.h"

std::string JsonTextUnits(const JsonDocument& document, const std::string& path) {
  return CutUtf16AtNul(document.GetTextW(TextToUtf16(path)));
}

std::vector<NamedOutcome> ReadNamedOutcomes(const std::string& reply) {
  JsonDocument document;
  std::vector<NamedOutcome> outcomes;
  // Names are matched as the service reads them: "\n" is the one LF a body
  // sends as "\u000A".
  if (!document.ParseUtf8(reply, kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone)) {
    return outcomes;
  }
  // Only a non-empty "list" marks a task list; an empty or absent one falls through to "info".
  const bool taskList = document.GetCount("list") > 0;
  const std::string array = taskList ? "list" : "info";
  const int count = document.GetCount(array);
  for (int k = 0; k < count; ++k) {
    const std::string at = array + "[" + std::to_string(k) + "].";
    NamedOutcome outcome;
    outcome.key = JsonTextUnits(document, at + "from");
    // The source is looked for under "from" first and then under "path".
    if (outcome.key.empty()) {
      outcome.key = JsonTextUnits(document, at + "path");
    }
    outcome.from = RemoteNameFromUtf16(outcome.key);
    outcome.to = TextRightOfMarker(RemoteNameFromUtf16(JsonTextUnits(document, at + "to")), "/");
    outcome.error = document.GetText(at + (taskList ? "error_code" : "errno"));
    // In "info", errno "0" means done, so it is cleared to keep the empty-means-done rule. A task
    // list's error_code is kept as given.
    if (!taskList && outcome.error == "0") {
      outcome.error.clear();
    }
    outcome.synchronous = !taskList;
    outcomes.push_back(outcome);
  }
  return outcomes;
}
