/*
 * Turns the main window's rule check boxes and edit boxes into one RenameRuleOptions value, and
 * parses an edit box's text into an int. Each rule's text is read from the store only when its box
 * is checked, so an unchecked rule leaves an empty string.
 */
#include "jobs/rename_rule_options.h"

#include <climits>

#include "platform/control_store.h"

RenameRuleOptions ReadRenameRuleOptions(const ControlStore& store) {
  // A rule's edit box is read only while its box is checked: the rules read
  // no text of a rule that is off, and the options are read for every name.
  const auto textIfOn = [&store](bool on, const char* edit) {
    return on ? store.Text(edit) : std::string();
  };
  RenameRuleOptions o;
  o.excludeOn = store.Checked(kExcludeRuleBox);
  o.excludeKeywords = textIfOn(o.excludeOn, kExcludeKeywordsEdit);
  o.includeOn = store.Checked(kIncludeRuleBox);
  o.includeKeywords = textIfOn(o.includeOn, kIncludeKeywordsEdit);
  o.replaceOn = store.Checked(kReplaceRuleBox);
  o.prefixOn = store.Checked(kPrefixRuleBox);
  o.prefix = textIfOn(o.prefixOn, kPrefixEdit);
  o.numberPrefixOn = store.Checked(kNumberPrefixRuleBox);
  o.numberPrefixStart = textIfOn(o.numberPrefixOn, kNumberPrefixEdit);
  o.suffixOn = store.Checked(kSuffixRuleBox);
  o.suffix = textIfOn(o.suffixOn, kSuffixEdit);
  o.newExtensionOn = store.Checked(kNewExtensionRuleBox);
  o.newExtension = textIfOn(o.newExtensionOn, kNewExtensionEdit);
  o.chineseDeletionOn = store.Checked(kChineseDeletionRuleBox);
  o.chineseDeletionCount = textIfOn(o.chineseDeletionOn, kChineseDeletionCountEdit);
  o.regexDeletionOn = store.Checked(kRegexDeletionRuleBox);
  o.regexPattern = textIfOn(o.regexDeletionOn, kRegexDeletionEdit);
  return o;
}

int EditBoxInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // The value is a long long and is checked after each digit, so it stays at most INT_MAX * 10 + 9
  // and never overflows. For example, "3000000000" stops at its tenth digit and returns INT_MAX,
  // and "-3000000000" returns INT_MIN.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
      return negative ? INT_MIN : INT_MAX;
  }
  // Worked examples: "  -12abc" gives -12, while "abc", "" and "+" give 0. Only spaces are skipped
  // before the sign, not tabs.
  return static_cast<int>(negative ? -value : value);
}
