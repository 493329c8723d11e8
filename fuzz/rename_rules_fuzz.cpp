// The rename rule engine: parts are the name, the keyword boxes, the prefix,
// suffix, extension and number texts, the regular expression and the keyword
// lists; the first byte of the name's part switches the rules on. The texts of
// the rules that are off change no name (the options read leaves them
// empty), and a listed name's quick decoding for plain ASCII gives what the
// notation's decoding gives; a joined name without a backslash is the same
// in the escaped form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text_arrays.h"
#include "foundation/text_encodings.h"
#include "foundation/unicode_notation.h"
#include "jobs/folder_traversal.h"
#include "jobs/keyword_replacement_lists.h"
#include "jobs/name_characters.h"
#include "jobs/rename_rules.h"
#include "support/fuzz_support.h"
#include "web/http_text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  const unsigned switches = data[0] | (data[1] << 8);
  const std::vector<std::string> p = SplitFuzzInput(data + 2, size - 2, 11);
  RenameRuleOptions options;
  options.excludeOn = switches & 1;
  options.excludeKeywords = p[1];
  options.includeOn = switches & 2;
  options.includeKeywords = p[2];
  options.replaceOn = switches & 4;
  options.prefixOn = switches & 8;
  options.prefix = p[3];
  options.numberPrefixOn = switches & 16;
  options.numberPrefixStart = p[4];
  options.suffixOn = switches & 32;
  options.suffix = p[5];
  options.newExtensionOn = switches & 64;
  options.newExtension = p[6];
  options.chineseDeletionOn = switches & 128;
  options.chineseDeletionCount = p[7];
  options.regexDeletionOn = switches & 256;
  options.regexPattern = p[8];
  const std::string mode = switches & 512 ? kSpecifiedReplaceMode : kNormalReplaceMode;
  const TextArray keywords = SplitItems(p[9], "\r\n");
  const TextArray words = keywords;
  const TextArray specified = SplitItems(p[10], "\r\n");
  const KeywordLists lists{mode, keywords, words, specified};
  // The options as ReadRenameRuleOptions gives them: no text of a rule that is off.
  RenameRuleOptions read = options;
  const auto clearIfOff = [](bool on, std::string& text) {
    if (!on)
      text.clear();
  };
  clearIfOff(read.excludeOn, read.excludeKeywords);
  clearIfOff(read.includeOn, read.includeKeywords);
  clearIfOff(read.prefixOn, read.prefix);
  clearIfOff(read.numberPrefixOn, read.numberPrefixStart);
  clearIfOff(read.suffixOn, read.suffix);
  clearIfOff(read.newExtensionOn, read.newExtension);
  clearIfOff(read.chineseDeletionOn, read.chineseDeletionCount);
  clearIfOff(read.regexDeletionOn, read.regexPattern);
  NumberPrefixCounter counter;
  NumberPrefixCounter readCounter;
  int draws = 0;
  int readDraws = 0;
  const RenameRuleSources sources{lists, counter,
                                  [&](int count) { return count > 0 ? 1 + (draws++ % count) : 0; }};
  const RenameRuleSources readSources{
      lists, readCounter, [&](int count) { return count > 0 ? 1 + (readDraws++ % count) : 0; }};
  for (const int variant : {kPlainNameVariant, kEscapedNameVariant}) {
    RenameRuleProblem problem;
    RenameRuleProblem readProblem;
    const auto apply = [&](const RenameRuleOptions& o, const RenameRuleSources& from,
                           RenameRuleProblem& found) {
      return ApplyRenameRules(o, from, p[0], switches & 1024 ? 1 : 0, 0, (switches >> 11) & 1,
                              switches & 4096 ? "7" : "", variant, &found);
    };
    FuzzCheckEqual("the texts of rules that are off change nothing",
                   apply(options, sources, problem), apply(read, readSources, readProblem));
    FuzzCheckEqual("nor the regular expression's problem", problem.reason, readProblem.reason);
  }
  // A name joined without a backslash is the same in the escaped form.
  for (const NameChars& chars : {SplitPlainName(p[0]), SplitEscapedName(p[0])}) {
    const std::string joined = JoinName(chars);
    if (joined.find('\\') == std::string::npos)
      FuzzCheckEqual("a name without a backslash joins alike", joined, JoinName(chars, true));
  }
  std::string listed = p[0];
  for (int pass = 0; pass < 2; ++pass) {
    FuzzCheckEqual("a listed name's quick decoding", Utf16ToText(DecodeUnicodeEscapes(listed)),
                   DecodeListedText(listed));
    for (char& c : listed)
      c = static_cast<char>(c & 0x7f);  // most listed names are ASCII
  }
  return 0;
}
