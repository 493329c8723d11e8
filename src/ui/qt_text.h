#pragma once
// Texts at the edge between the program and Qt's widgets. Inside the program a
// text is code page 936 bytes with CR LF line breaks; a widget holds a QString
// with LF line breaks. Every widget text passes through these routines.

#include <QString>
#include <string>
#include <string_view>

// A UTF-16 literal as a QString (u"..." in source).
QString QtText(const char16_t* text);

// A code page 936 text for a widget: decoded, CR LF turned into LF.
QString WidgetTextFromCp936(std::string_view text);

// A widget's text for the program: LF (and a lone CR LF pair) turned into CR LF,
// then encoded to code page 936 (a character it cannot hold becomes "?").
std::string Cp936FromWidgetText(const QString& text);

// A widget's text as the program holds a text typed into it (every edit box,
// the boxes of remote paths included, and the prompt): line breaks as above, the
// characters code page 936 lacks and a backslash before "u" in backslash-u
// notation (TypedTextNotation), so the text reads back as exactly what was
// typed (TypedTextUnits, RemoteNameUtf16).
std::string TypedTextFromWidgetText(const QString& text);

// Such a text for the widget: every backslash-u escape shown as the character
// it writes; line breaks as above. Gives back what TypedTextFromWidgetText
// was given.
QString WidgetTextFromTypedText(std::string_view text);

// A one-line box's text after the user edited it, as the program holds a typed
// text. The box shows each CR LF as LF, so a lone LF, a lone CR and CR LF of a
// name the program put there look alike in it: the start and the end that the
// edit left as `before` (the box's text as the program held it, typed text)
// showed keep their units, every line break as it was; what the edit put
// between them is taken as typed, each of its line breaks (CR LF, a lone LF, a
// lone CR) given the program's CR LF. With no `before` this is
// TypedTextFromWidgetText with every lone CR a CR LF too.
std::string TypedTextFromEditedWidgetText(std::string_view before, const QString& edited);
