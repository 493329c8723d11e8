/*
 * Checks the rename rules end to end through RuleEngineHarness. Each test switches rules on in
 * engine.options, fills the mode or the replacement lists, runs a name through Run or
 * ExpectBothVariants and compares the new name. Names come in two variants: a plain one and an
 * escaped one written in backslash-u notation. Escaped results are decoded with FromEscaped or
 * EscapedUnits before they are compared. The harness keeps a number-prefix counter across calls,
 * so tests that count call Rewind before each variant.
 */
#include "jobs/rename_rules.h"

#include <gtest/gtest.h>

#include "foundation/unicode_notation.h"
#include "jobs/name_legalisation.h"
#include "rule_engine_harness.h"

namespace {

// Keyword lists are split on commas and empty entries are dropped, so "a,,b" acts as the keywords
// "a" and "b". Exclude skips the rename when the name holds any keyword, which is why "cab.txt"
// stays as it is. Include renames only when every keyword is held: "ab.txt" passes but "a.txt"
// does not. A list of nothing but commas makes exclude match nothing and lets include accept any
// name.
TEST(RenameRules, ExcludeAndIncludeKeywordsIgnoreEmptyEntries) {
  struct Row {
    const char* name;
    bool exclude;  // else include
    std::string keywords;
    std::string input;
    std::string expected;
  } rows[] = {
      {"exclude with an empty entry: other names still renamed", true, "a,,b", "xyz.txt",
       "P_xyz.txt"},
      {"exclude with an empty entry: a named keyword still excludes", true, "a,,b", "cab.txt",
       "cab.txt"},
      {"exclude of only commas excludes nothing", true, ",", "xyz", "P_xyz"},
      {"exclude is case-sensitive", true, "A", "abc", "P_abc"},
      {"exclude finds a Chinese keyword", true, "文", "中文.txt", "中文.txt"},
      {"exclude never matches across two characters", true, "形", "中文.txt", "P_中文.txt"},
      {"exclude with an empty box excludes nothing", true, "", "ab", "P_ab"},
      {"include a,,b with both held", false, "a,,b", "ab.txt", "P_ab.txt"},
      {"include a,,b with one missing", false, "a,,b", "a.txt", "a.txt"},
      {"include with a trailing comma", false, "txt,", "a.txt", "P_a.txt"},
      {"include of only commas lets every name through", false, ",,", "q", "P_q"},
      {"include lacking a Chinese keyword", false, "中", "文.txt", "文.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    // The prefix "P_" shows whether the rename happened: a renamed name gains it, and an excluded
    // or not-included name comes back unchanged.
    engine.options.prefixOn = true;
    engine.options.prefix = "P_";
    (row.exclude ? engine.options.excludeOn : engine.options.includeOn) = true;
    (row.exclude ? engine.options.excludeKeywords : engine.options.includeKeywords) = row.keywords;
    // The third argument 0 is the folder flag, so every row is treated as a file.
    ExpectBothVariants(engine, row.input, 0, row.expected);
  }
}

// A specified line is split at its arrows, with the old text left of the first arrow and the new
// text right of the last. So "a---->b---->c" turns "abc" into "cbc". Lines run in order: "a---->b"
// then "b---->c" turns "ab" into "bb" and then "cc". Inserted text is not scanned again, so
// "a---->aa" stops at "aaXaa". An empty new part deletes the old text, except when the whole name
// equals it.
TEST(RenameRules, SpecifiedReplacementLines) {
  struct Row {
    const char* name;
    TextArray lines;
    std::string input;
    std::string expected;
  } rows[] = {
      {"old is left of the first arrow, new right of the last", {"a---->b---->c"}, "abc", "cbc"},
      {"two arrows on a longer name", {"a---->b---->c"}, "abcd", "cbcd"},
      {"empty new part keeps a name equal to old", {"abc---->"}, "abc", "abc"},
      {"empty new part deletes old inside a longer name", {"abc---->"}, "abcd", "d"},
      {"line without arrow is passed over", {"abc"}, "abc", "abc"},
      {"empty old part is passed over", {"---->x"}, "abc", "abc"},
      {"empty line is passed over", {""}, "abc", "abc"},
      {"lines run in order", {"a---->b", "b---->c"}, "ab", "cc"},
      {"every occurrence, no re-scan of inserted text", {"a---->aa"}, "aXa", "aaXaa"},
      {"Chinese old and new", {"中---->汉字"}, "中文中.txt", "汉字文汉字.txt"},
      {"punctuation keyword", {"!---->_"}, "a!b#c", "a_b#c"},
      {"apostrophe keyword", {"'---->"}, "it's", "its"},
      {"space and percent keep their meaning", {" ---->%20"}, "a b", "a%20b"},
      {"never matches across two characters", {"形---->X"}, "中文", "中文"},
      {"case-sensitive", {"A---->x"}, "abc", "abc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.replaceOn = true;
    // kSpecifiedReplaceMode selects the specified lines. Any other mode text uses the keyword and
    // word lists instead (see the normal-replacement test).
    engine.mode = kSpecifiedReplaceMode;
    engine.specifiedReplacements = row.lines;
    ExpectBothVariants(engine, row.input, 0, row.expected);
  }
}

// In normal mode each non-empty keyword takes one draw, and all its occurrences get the same word:
// "x-x.x" with draw 2 becomes "2-2.2". In these rows a draw of n gives the n-th non-empty word, so
// words {"", "z", ""} with draw 1 yield "z". With no usable word, no draw is taken and the keyword
// is deleted, unless the name equals the keyword.
TEST(RenameRules, NormalReplacementDrawsOneWordPerKeyword) {
  struct Row {
    const char* name;
    TextArray keywords;
    TextArray words;
    std::vector<int> draws;
    std::string input;
    std::string expected;
  } rows[] = {
      {"all occurrences of a keyword get the same word", {"x"}, {"1", "2"}, {2}, "x-x.x", "2-2.2"},
      {"each keyword draws its own word", {"x", "y"}, {"1", "2"}, {1, 2}, "xy", "12"},
      {"empty keyword neither matches nor draws", {"", "y"}, {"1", "2"}, {2}, "xy", "x2"},
      {"no words deletes the keyword", {"x"}, {}, {}, "axb", "ab"},
      {"no words keeps a name equal to the keyword", {"x"}, {}, {}, "x", "x"},
      {"empty words are never drawn", {"x"}, {"", "z", ""}, {1}, "axb", "azb"},
      {"only empty words delete like no words", {"x"}, {"", ""}, {}, "axb", "ab"},
      {"word with Chinese and a space", {"x"}, {"新 名"}, {1}, "x.doc", "新 名.doc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.replaceOn = true;
    engine.mode = "anything but the specified mode";
    engine.replaceKeywords = row.keywords;
    engine.replacementWords = row.words;
    engine.draws = row.draws;
    ExpectBothVariants(engine, row.input, 0, row.expected);
    // The harness must have handed out exactly the listed draws. This proves that an empty keyword
    // or an empty word list takes none.
    EXPECT_EQ(engine.drawsTaken, row.draws.size());
  }
}

// replaceOn stays false, so the specified line is ignored even though the mode and lines are set.
TEST(RenameRules, ReplacementOffLeavesKeywordsAlone) {
  RuleEngineHarness engine;
  engine.mode = kSpecifiedReplaceMode;
  engine.specifiedReplacements = {"a---->b"};
  ExpectBothVariants(engine, "abc", 0, "abc");
}

// The number is the start plus one, padded to the width of the start text, and it may grow past
// that width. So "9" gives 10, 11, 12, "0099" gives 0100, and an empty start counts like "000",
// giving 001. The number is written in front of the fixed prefix.
TEST(RenameRules, NumberPrefixSequences) {
  struct Row {
    const char* name;
    std::string start;
    std::string fixedPrefix;
    std::vector<std::string> expected;  // results for a.txt, call after call
  } rows[] = {
      {"start 9 grows past its width", "9", "", {"10a.txt", "11a.txt", "12a.txt"}},
      {"start 0099 keeps four digits", "0099", "", {"0100a.txt", "0101a.txt"}},
      {"empty start counts from 000", "", "", {"001a.txt", "002a.txt"}},
      {"number stands before the fixed prefix", "000", "X_", {"001X_a.txt", "002X_a.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.numberPrefixOn = true;
    engine.options.numberPrefixStart = row.start;
    engine.options.prefixOn = !row.fixedPrefix.empty();
    engine.options.prefix = row.fixedPrefix;
    for (int variant : {kPlainNameVariant, kEscapedNameVariant}) {
      SCOPED_TRACE(variant == kPlainNameVariant ? "plain" : "escaped");
      // Rewind resets the counter, so the second variant starts from the same number as the first.
      engine.Rewind();
      for (const std::string& expected : row.expected) {
        // Both variants get the same ToEscaped input. Only the escaped variant's output is decoded
        // before comparison.
        const std::string out = engine.Run(ToEscaped("a.txt"), variant);
        EXPECT_EQ(variant == kPlainNameVariant ? out : FromEscaped(out), expected);
      }
    }
  }
}

// Run's fourth argument is a ready-made prefix, used instead of a counted number. Its fifth
// argument, when 1, restarts counting from the start text, so "05" yields 06 again and the counter
// then reads "06".
TEST(RenameRules, NumberPrefixReadyMadeAndRestart) {
  RuleEngineHarness engine;
  engine.options.numberPrefixOn = true;
  engine.options.numberPrefixStart = "05";
  for (int variant : {kPlainNameVariant, kEscapedNameVariant}) {
    SCOPED_TRACE(variant == kPlainNameVariant ? "plain" : "escaped");
    engine.Rewind();
    EXPECT_EQ(FromEscaped(engine.Run("a", variant, 0, "K7")), "K7a");
    // Right after Rewind the counter text is empty. The ready-made prefix "K7" does not advance
    // it, so the next counted call still gives 06.
    EXPECT_EQ(engine.counter.Text(), "") << "a ready-made prefix leaves the counter alone";
    EXPECT_EQ(FromEscaped(engine.Run("a", variant)), "06a");
    EXPECT_EQ(FromEscaped(engine.Run("a", variant)), "07a");
    EXPECT_EQ(FromEscaped(engine.Run("a", variant, 0, "", 1)), "06a") << "restart flag";
    EXPECT_EQ(engine.counter.Text(), "06");
  }
}

// The suffix goes in front of the last extension, and the new extension replaces only that
// extension, whatever its case. A dot followed by a space starts no extension, so "a.b c" gets
// nothing. With folder flag 1 the suffix goes at the very end and the extension is kept. With both
// rules on, "a.txt" becomes "a_1.txt" and then "a_1.md".
TEST(RenameRules, SuffixAndNewExtensionActOnTheTrailingExtension) {
  struct Row {
    const char* name;
    std::string suffix;     // empty: rule off
    std::string extension;  // empty: rule off
    int folderFlag;
    std::string input;
    std::string expected;
  } rows[] = {
      {"suffix before the extension", "_1", "", 0, "a.txt", "a_1.txt"},
      {"suffix before the last extension only", "_1", "", 0, "a.txt.txt", "a.txt_1.txt"},
      {"file without extension gets no suffix", "_1", "", 0, "README", "README"},
      {"folder a.b gets the suffix at the end", "_1", "", 1, "a.b", "a.b_1"},
      {"dot followed by a space is no extension", "_1", "", 0, "a.b c", "a.b c"},
      {"suffix with Chinese", "副本", "", 0, "文.doc", "文副本.doc"},
      {"new extension, any case", "", "doc", 0, "x.TXT", "x.doc"},
      {"new extension on the last extension only", "", "doc", 0, "my.txtfile.txt",
       "my.txtfile.doc"},
      {"new extension leaves earlier equal parts", "", "doc", 0, "a.TXT.txt", "a.TXT.doc"},
      {"file without extension gets none", "", "doc", 0, "README", "README"},
      {"folder keeps its extension", "", "doc", 1, "a.b", "a.b"},
      {"both: suffix then new extension", "_1", "md", 0, "a.txt", "a_1.md"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.suffixOn = !row.suffix.empty();
    engine.options.suffix = row.suffix;
    engine.options.newExtensionOn = !row.extension.empty();
    engine.options.newExtension = row.extension;
    // folderFlag is passed as the third argument, so only the folder rows take the folder path.
    ExpectBothVariants(engine, row.input, row.folderFlag, row.expected);
  }
}

// The rule deletes the first N Chinese characters from left to right. A count above the number
// held removes them all, so "中文.txt" with count 9 leaves ".txt". The count text is read as a
// number and may start with blanks. A count of 0, or text that is not a number, turns the rule
// off. Full-width punctuation is not counted.
TEST(RenameRules, ChineseCharacterDeletion) {
  struct Row {
    const char* name;
    std::string count;
    std::string input;
    std::string expected;
  } rows[] = {
      {"first ones go, in order", "2", "中a文b字.txt", "ab字.txt"},
      {"count above the number of Chinese characters", "9", "中文.txt", ".txt"},
      {"full-width punctuation is no Chinese character", "5", "中，文。", "，。"},
      {"count 0 is off", "0", "中文", "中文"},
      {"count text that is no number is off", "abc", "中文", "中文"},
      {"count with leading blanks", "  1", "中文", "文"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.chineseDeletionOn = true;
    engine.options.chineseDeletionCount = row.count;
    ExpectBothVariants(engine, row.input, 0, row.expected);
  }
}

// Every match of the pattern is removed, and case is ignored, so "ab" also removes "AB". Patterns
// may hold Chinese characters or a backslash-u escape. Zero-length matches such as "x*" remove
// nothing. "^" anchors only at the start of the name, so only "[tag]" goes.
TEST(RenameRules, RegularExpressionDeletion) {
  struct Row {
    const char* name;
    std::string pattern;
    std::string input;
    std::string expected;
  } rows[] = {
      {"every match goes", "[0-9]+", "a12b3.txt", "ab.txt"},
      {"digits next to a Chinese character", "[0-9]+", "中1文22.txt", "中文.txt"},
      {"case ignored", "ab", "xABy", "xy"},
      {"Chinese in the pattern", "文+", "中文文字", "中字"},
      {"escape in the pattern", "\\u4e2d", "中文", "文"},
      {"empty matches remove nothing", "x*", "abc", "abc"},
      {"anchored at the start", "^\\[.*?\\]", "[tag]name[x]", "name[x]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.regexDeletionOn = true;
    engine.options.regexPattern = row.pattern;
    ExpectBothVariants(engine, row.input, 0, row.expected);
  }
}

// "([0-9]" has an unclosed group and cannot be compiled. The whole run is then abandoned: neither
// the "P_" prefix nor a number is added, and the counter stays empty.
TEST(RenameRules, InvalidExpressionLeavesTheWholeNameAndTheCounter) {
  RuleEngineHarness engine;
  engine.options.prefixOn = true;
  engine.options.prefix = "P_";
  engine.options.numberPrefixOn = true;
  engine.options.regexDeletionOn = true;
  engine.options.regexPattern = "([0-9]";
  for (int variant : {kPlainNameVariant, kEscapedNameVariant}) {
    SCOPED_TRACE(variant == kPlainNameVariant ? "plain" : "escaped");
    // The optional last argument of Run receives the failure: a flag, the pattern as given and a
    // non-empty reason.
    RenameRuleProblem problem;
    EXPECT_EQ(engine.Run("a1.txt", variant, 0, "", 0, &problem), "a1.txt");
    EXPECT_TRUE(problem.regexFailed);
    EXPECT_EQ(problem.pattern, "([0-9]");
    EXPECT_FALSE(problem.reason.empty());
    EXPECT_EQ(engine.counter.Text(), "");
  }
}

// These patterns backtrack without bound on the given subjects. Run must give up, return the
// subject unchanged and set regexFailed.
TEST(RenameRules, RunawayExpressionLeavesTheName) {
  struct Row {
    const char* name;
    const char* pattern;
    std::string subject;
  } rows[] = {
      {"nested repeat on a short name", "(a+)+$", std::string(40, 'a') + "!"},
      // Each start position stays under the per-start limit; only a limit over
      // the whole search stops it.
      {"alternation repeat on a long name", "(?:a|a){19}!", std::string(200, 'a') + "b!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int variant : {kPlainNameVariant, kEscapedNameVariant}) {
      // A new harness is built for each variant, so each variant starts from fresh state.
      RuleEngineHarness engine;
      engine.options.regexDeletionOn = true;
      engine.options.regexPattern = row.pattern;
      RenameRuleProblem problem;
      EXPECT_EQ(engine.Run(row.subject, variant, 0, "", 0, &problem), row.subject);
      EXPECT_TRUE(problem.regexFailed);
    }
  }
}

// Names that code page 936 cannot hold travel only in the escaped variant.
TEST(RenameRules, EscapedNamesOutsideCodePage936) {
  struct Row {
    const char* name;
    std::string input;  // backslash-u notation
    std::string pattern;
    std::u16string expected;
  } rows[] = {
      {"suffix on a Korean name", "\\uD55C.txt", "[0-9]", u"한_s.txt"},
      {"digits deleted beside an emoji, the pair kept", "\\uD83D\\uDE001a.txt", "[0-9]",
       u"\U0001F600a_s.txt"},
      {"Chinese deletion spares Korean", "\\uD55C\\u4E2D.txt", "[0-9]", u"한_s.txt"},
      {"an emoji is one character to the expression", "x\\uD83D\\uDE00y.txt", "[^a-z._]",
       u"xy_s.txt"},
      {"escaped dot still starts the extension", "a\\u002Etxt", "[0-9]", u"a_s.txt"},
      {"escaped dot survives Chinese deletion", "\\u4E2D\\u002Etxt", "[0-9]", u"_s.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.suffixOn = true;
    engine.options.suffix = "_s";
    engine.options.chineseDeletionOn = true;
    engine.options.chineseDeletionCount = "3";
    engine.options.regexDeletionOn = true;
    engine.options.regexPattern = row.pattern;
    const std::string out = engine.Run(row.input, kEscapedNameVariant);
    // EscapedUnits decodes the output to UTF-16 for comparison. The IsAscii check requires the
    // escaped variant to keep such characters in notation rather than emit them raw.
    EXPECT_EQ(EscapedUnits(out), row.expected) << out;
    EXPECT_TRUE(IsAscii(out)) << out;
  }
}

TEST(RenameRules, KeywordRulesBesideCharactersOutsideCodePage936) {
  struct Row {
    const char* name;
    std::string exclude;  // empty: rule off
    std::string include;  // empty: rule off
    std::string input;    // backslash-u notation
    std::u16string expected;
  } rows[] = {
      {"include keyword beside Korean", "", "a", "\\uD55Ca.txt", u"1P_한b.txt"},
      {"include keyword missing", "", "q", "\\uD55Ca.txt", u"한a.txt"},
      {"exclude keyword beside an emoji", "a", "", "\\uD83D\\uDE00a", u"\U0001F600a"},
      {"exclude keyword not held", "z,,", "", "\\uD83D\\uDE00a", u"1P_\U0001F600b"},
      {"punctuation in the name", "", "-", "\\uD55C-'+a", u"1P_한-'+b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.excludeOn = !row.exclude.empty();
    engine.options.excludeKeywords = row.exclude;
    engine.options.includeOn = !row.include.empty();
    engine.options.includeKeywords = row.include;
    engine.options.replaceOn = true;
    engine.mode = kSpecifiedReplaceMode;
    engine.specifiedReplacements = {"a---->b"};
    engine.options.prefixOn = true;
    engine.options.prefix = "P_";
    engine.options.numberPrefixOn = true;
    // Start "0" makes the first number 1, hence the leading "1" in renamed rows.
    engine.options.numberPrefixStart = "0";
    const std::string out = engine.Run(row.input, kEscapedNameVariant);
    EXPECT_EQ(EscapedUnits(out), row.expected) << out;
    EXPECT_TRUE(IsAscii(out)) << out;
  }
}

// Rule texts as typed into their boxes and the keyword rules (typed text:
// characters code page 936 lacks and a typed backslash-u in backslash-u
// notation) keep every character in the new name, in either variant; a plain
// name that gains such a character comes out in notation.
TEST(RenameRules, TypedRuleTextsKeepEveryCharacter) {
  // Each rule is on when its text is given.
  struct Row {
    const char* name;
    const char16_t* prefix = nullptr;
    const char16_t* suffix = nullptr;
    const char16_t* extension = nullptr;
    const char16_t* specified = nullptr;  // one specified line
    const char16_t* word = nullptr;       // the replacement word of keyword "k"
    const char16_t* include = nullptr;
    const char16_t* regex = nullptr;
    std::string input;  // a plain name, or backslash-u notation for the escaped variant
    int variant = kPlainNameVariant;
    std::u16string expected;
  } rows[] = {
      {.name = "emoji and Hangul prefix, plain name",
       .prefix = u"😀한_",
       .input = "a.txt",
       .expected = u"😀한_a.txt"},
      {.name = "emoji and Hangul prefix, escaped name",
       .prefix = u"😀한_",
       .input = "\\uD55C.txt",
       .variant = kEscapedNameVariant,
       .expected = u"😀한_한.txt"},
      {.name = "emoji suffix", .suffix = u"_🎉", .input = "a.txt", .expected = u"a_🎉.txt"},
      {.name = "Hangul extension",
       .extension = u"한글",
       .input = "\\uD83D\\uDE00.txt",
       .variant = kEscapedNameVariant,
       .expected = u"😀.한글"},
      {.name = "specified replacement to an emoji",
       .specified = u"안녕---->😀",
       .input = "\\uC548\\uB155 x.txt",
       .variant = kEscapedNameVariant,
       .expected = u"😀 x.txt"},
      {.name = "normal replacement word with Hangul on a plain name",
       .word = u"안녕",
       .input = "k.txt",
       .expected = u"안녕.txt"},
      {.name = "an emoji include keyword lets its name through",
       .prefix = u"P_",
       .include = u"😀",
       .input = "\\uD83D\\uDE00.txt",
       .variant = kEscapedNameVariant,
       .expected = u"P_😀.txt"},
      {.name = "an emoji include keyword stops another emoji",
       .prefix = u"P_",
       .include = u"😀",
       .input = "\\uD83D\\uDE01.txt",
       .variant = kEscapedNameVariant,
       .expected = u"😁.txt"},
      {.name = "a typed backslash-u prefix stays six characters",
       .prefix = u"\\u0041",
       .input = "a.txt",
       .expected = u"\\u0041a.txt"},
      {.name = "a typed backslash before a name beginning with u",
       .prefix = u"\\",
       .input = "u0041.txt",
       .expected = u"\\u0041.txt"},
      {.name = "an expression holding an emoji",
       .regex = u"[😀한]",
       .input = "a\\uD83D\\uDE00\\uD55Cb.txt",
       .variant = kEscapedNameVariant,
       .expected = u"ab.txt"},
      {.name = "an expression's own backslash-u escape",
       .regex = u"\\u4e2d",
       .input = "a\\u4E2Db.txt",
       .variant = kEscapedNameVariant,
       .expected = u"ab.txt"},
  };
  // Each typed UTF-16 rule text goes through TypedTextNotation. A missing text becomes an empty
  // string, and the rule's on-flag is set from the same null check.
  const auto typed = [](const char16_t* text) {
    return text == nullptr ? std::string() : TypedTextNotation(text);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    RenameRuleOptions& o = engine.options;
    o.prefixOn = row.prefix != nullptr;
    o.prefix = typed(row.prefix);
    o.suffixOn = row.suffix != nullptr;
    o.suffix = typed(row.suffix);
    o.newExtensionOn = row.extension != nullptr;
    o.newExtension = typed(row.extension);
    o.includeOn = row.include != nullptr;
    o.includeKeywords = typed(row.include);
    o.regexDeletionOn = row.regex != nullptr;
    o.regexPattern = typed(row.regex);
    // Replacement is on when either a specified line or a normal word is given. Only a specified
    // line switches the mode away from normal.
    o.replaceOn = row.specified != nullptr || row.word != nullptr;
    if (row.specified != nullptr) {
      engine.mode = kSpecifiedReplaceMode;
      engine.specifiedReplacements = {typed(row.specified)};
    }
    // The keyword "k" and its word are always set. They are only consulted when replacement is on
    // and the mode is not the specified one.
    engine.replaceKeywords = {"k"};
    engine.replacementWords = {typed(row.word)};
    const std::string out = engine.Run(row.input, row.variant);
    EXPECT_EQ(EscapedUnits(out), row.expected) << out;
  }
}

// In the escaped variant, notation the rules do not touch keeps its exact bytes: lower-case hex,
// an escaped dot, and a backslash that begins no escape. The added suffix, by contrast, is written
// as "_" plus upper-case notation.
TEST(RenameRules, EscapedVariantKeepsUntouchedNotation) {
  struct Row {
    const char* name;
    std::string input;
    std::string expected;
  } rows[] = {
      {"unchanged name keeps its bytes", "\\u4e2d-'+x", "\\u4e2d-'+x"},
      {"escaped dot stays as written", "\\u4e2d\\u002etxt", "\\u4e2d_\\u526F\\u002etxt"},
      {"lower-case escapes stay beside a suffix", "\\u4e2d.txt", "\\u4e2d_\\u526F.txt"},
      {"backslash without an escape stays", "a\\b.txt", "a\\b_\\u526F.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.suffixOn = true;
    engine.options.suffix = "_副";
    EXPECT_EQ(engine.Run(row.input, kEscapedNameVariant), row.expected);
  }
}

TEST(RenameRules, AddedTextInTheEscapedVariant) {
  // What the rules add is written so that it decodes to exactly the typed text
  // and the legalisation still sees characters it must replace.
  RuleEngineHarness engine;
  engine.options.prefixOn = true;
  engine.options.prefix = "a b%26\\:?'中";
  EXPECT_EQ(engine.Run("x", kEscapedNameVariant), "a b\\u002526\\u005C:?'\\u4E2Dx");
}

// The way every new name leaves the rules before it is sent: legalised, then
// its escaped punctuation restored.
std::string SentName(RuleEngineHarness& engine, const std::string& name, int variant) {
  // This is the same path every new name takes before it is sent: MakeLegalName first, then
  // RestoreEncodedPunctuation.
  return RestoreEncodedPunctuation(MakeLegalName(engine.Run(name, variant)));
}

// Punctuation added by a prefix, a suffix, a normal word or a specified line must arrive as real
// characters in both variants.
TEST(RenameRules, PunctuationTheRulesAddReachesTheServiceAsCharacters) {
  struct Row {
    const char* name;
    bool specified;  // else prefix, suffix and a normal replacement word
    std::string input;
    std::string expected;
  } rows[] = {
      {"prefix, suffix and word", false, "k.txt", "~ &=·~ &=·_~ &=·.txt"},
      {"specified replacement", true, "k.txt", "a ~&=·b.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuleEngineHarness engine;
    engine.options.replaceOn = true;
    if (row.specified) {
      engine.mode = kSpecifiedReplaceMode;
      engine.specifiedReplacements = {"k---->a ~&=·b"};
    } else {
      engine.options.prefixOn = engine.options.suffixOn = true;
      engine.options.prefix = "~ &=·";
      engine.options.suffix = "_~ &=·";
      engine.replaceKeywords = {"k"};
      engine.replacementWords = {"~ &=·"};
    }
    engine.Rewind();
    EXPECT_EQ(SentName(engine, row.input, kPlainNameVariant), row.expected) << "plain";
    engine.Rewind();
    const std::string escaped = SentName(engine, ToEscaped(row.input), kEscapedNameVariant);
    EXPECT_EQ(FromEscaped(escaped), row.expected) << escaped;
    // None of the percent forms of the added punctuation may remain in the escaped result.
    for (const char* leftOver : {"%20", "%7E", "%26", "%3D", "%B7"})
      EXPECT_EQ(escaped.find(leftOver), std::string::npos) << escaped;
  }
}

// Percent sequences already present in a real name are not decoded or changed, whether or not a
// rule adds text.
TEST(RenameRules, PercentSequencesOfARealNameReachTheServiceUnchanged) {
  const std::string name = "a%26b%20c%7e%3D%B7%21.txt";
  RuleEngineHarness engine;
  engine.options.prefixOn = true;
  engine.options.prefix = "P";
  EXPECT_EQ(SentName(engine, name, kPlainNameVariant), "P" + name);
  EXPECT_EQ(SentName(engine, name, kEscapedNameVariant), "P" + name);
  engine.options.prefixOn = false;
  EXPECT_EQ(SentName(engine, name, kPlainNameVariant), name) << "no rule changed it";
  EXPECT_EQ(SentName(engine, name, kEscapedNameVariant), name) << "no rule changed it";
}

// With every rule on, variant values other than plain and escaped (here 2 and -1) return the name
// untouched and never advance the counter.
TEST(RenameRules, OtherVariantsReturnTheName) {
  RuleEngineHarness engine;
  RenameRuleOptions& o = engine.options;
  o.excludeOn = o.includeOn = o.replaceOn = o.prefixOn = o.numberPrefixOn = true;
  o.suffixOn = o.newExtensionOn = o.chineseDeletionOn = o.regexDeletionOn = true;
  o.includeKeywords = "a";
  o.prefix = o.suffix = "_";
  o.newExtension = "doc";
  o.chineseDeletionCount = "9";
  o.regexPattern = "a";
  engine.replaceKeywords = {"a"};
  for (int variant : {2, -1}) {
    EXPECT_EQ(engine.Run("中a.txt", variant), "中a.txt");
  }
  EXPECT_EQ(engine.counter.Text(), "");
}

// Traced: replacement turns "old123.avi" into "新123.avi". The prefix gives "P新123.avi", and the
// number (start 08, so 09) gives "09P新123.avi". The suffix gives "09P新123_s.avi" and the new
// extension "09P新123_s.mp4". Deleting one Chinese character gives "09P123_s.mp4". "[0-9]{3}" then
// removes "123" but not the two-digit "09", leaving "09P_s.mp4".
TEST(RenameRules, FullRuleSetInOrder) {
  RuleEngineHarness engine;
  RenameRuleOptions& o = engine.options;
  o.replaceOn = o.prefixOn = o.numberPrefixOn = o.suffixOn = o.newExtensionOn = true;
  o.chineseDeletionOn = o.regexDeletionOn = true;
  engine.mode = kSpecifiedReplaceMode;
  engine.specifiedReplacements = {"old---->新"};
  o.prefix = "P";
  o.numberPrefixStart = "08";
  o.suffix = "_s";
  o.newExtension = "mp4";
  o.chineseDeletionCount = "1";
  o.regexPattern = "[0-9]{3}";
  // Replacement, prefix, number, suffix, extension, then the first Chinese
  // character (the replacement's) goes and the three-digit run is removed.
  ExpectBothVariants(engine, "old123.avi", 0, "09P_s.mp4");
}

}  // namespace
