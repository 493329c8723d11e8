// The copy job's source list: reading the box `编辑框_被复制对象` and adding
// the tree's current item to it.

#include <algorithm>

#include "data/json_document.h"
#include "data/json_parser.h"
#include "data/json_tree_node.h"
#include "foundation/message_box.h"
#include "foundation/text_encodings.h"
#include "foundation/unicode_notation.h"
#include "foundation/waits.h"
#include "jobs/copy_job.h"
#include "jobs/copy_job_state.h"
#include "jobs/keyword_entries.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "platform/desktop.h"
#include "web/folder_tree_model.h"
#include "web/remote_name_text.h"
#include "web/remote_tree_paths.h"

namespace {

constexpr int kNoticeTimeoutMs = 10000;
constexpr int kQuestionTimeoutMs = 30000;

// The box holds what is typed into it as typed text (TypedTextNotation): its
// JSON list is written so, each name as the service holds it, and the box
// shows the list's JSON text.
std::string ListBoxText(const JsonDocument& list) {
  return TypedTextNotation(LeBytesToUtf16(list.GetJsonTextW("")));
}

std::string ElementPath(int i) {
  return TextToUtf16("[" + std::to_string(i) + "]", true);
}

bool Listed(const TextArray& sources, const std::string& path) {
  return std::find(sources.begin(), sources.end(), path) != sources.end();
}

}  // namespace

namespace {

// The sources of the box's text as ReadCopySourceList gives them; true when
// the text is a JSON list. The list is read from the characters typed, so its
// own escapes ("\\" in a name holding a backslash) are the only ones read;
// its "\n" is the one LF the tree's menu wrote it for, as the service holds
// it.
bool ParseCopySourceList(const std::string& text, TextArray& sources) {
  JsonDocument list;
  if (list.ParseW(Utf16ToLeBytes(TypedTextUnits(text)),
                  kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone) &&
      list.GetType("") == static_cast<int>(JsonNodeType::Array)) {
    const int count = list.GetCount("");
    for (int i = 0; i < count; ++i) {
      sources.push_back(EscapeBeyondCodePage(list.GetTextW(ElementPath(i)), true));
      PumpMessages();
    }
    return true;
  }
  sources = KeywordEntries(text);
  return false;
}

}  // namespace

TextArray ReadCopySourceList(const std::string& text) {
  TextArray sources;
  ParseCopySourceList(text, sources);
  return sources;
}

std::u16string CopySourcesAsShown(const std::string& text) {
  TextArray sources;
  const bool jsonList = ParseCopySourceList(text, sources);
  const std::u16string quote = jsonList ? u"\"" : u"";
  std::u16string shown;
  for (const std::string& source : sources) {
    shown += (shown.empty() ? u"" : u",") + quote + RemoteNameUnits(source) + quote;
  }
  return jsonList ? u"[" + shown + u"]" : shown;
}

void OnAddCopySourceSelected() {
  ControlStore& store = GetControlStore();
  if (GetFolderTree().Current() < 0) {
    ShowTimedMessageBox("提示：", "没有选中。", kNoticeTimeoutMs, kBoxIconInformation);
    return;
  }
  if (!store.Enabled(kStartCopyButton)) {
    ShowTimedMessageBox("提示：", "当前已有复制任务，不能切换。", kNoticeTimeoutMs,
                        kBoxIconInformation);
    return;
  }
  int isFolder = 0;
  const std::string path = GetRemoteTreeNodePath(isFolder, 0);
  if (path.empty()) {
    ShowTimedMessageBox("提示：", "没有选中。", kNoticeTimeoutMs, kBoxIconInformation);
    return;
  }
  const std::string text = store.Text(kCopySourcesEdit);
  if (Listed(ReadCopySourceList(text), path)) {
    ShowTimedMessageBox("提示", "当前选择的文件已在复制列表中。", kNoticeTimeoutMs,
                        kBoxIconInformation);
    return;
  }
  if (!text.empty() &&
      ShowTimedMessageBox(
          "提示：",
          "确定新增加一个待复制的文件吗？如果需要清空，请手动删除下方文本框里的内容即可。",
          kQuestionTimeoutMs, kBoxYesNo | kBoxIconQuestion) != kBoxResultYes) {
    return;
  }
  // The box as it is after the answer: what was written into it while the
  // question was open stays.
  const TextArray sources = ReadCopySourceList(store.Text(kCopySourcesEdit));
  if (Listed(sources, path)) {
    return;
  }
  JsonDocument list;
  list.Parse("[]");
  const std::string append = TextToUtf16("[]", true);
  for (const std::string& source : sources) {
    list.SetStringW(append, RemoteNameUtf16(source));
  }
  list.SetStringW(append, RemoteNameUtf16(path));
  store.SetText(kCopySourcesEdit, ListBoxText(list));
}
