#pragma once
// How remote names and paths travel between the program and the service. A
// name inside the program is either plain text (code page 936) or backslash-u
// notation (it holds "\u"; characters written as "\u" and four hex digits).
// On its way out a name is decoded once, from its own notation, to UTF-8
// bytes, and those bytes are percent-encoded once: every character, "%" and
// "+" included, reaches the service as itself. Pure; any thread.

#include <string>
#include <string_view>

// Whether `text` is ASCII without a zero byte or a backslash: plain text in no
// notation, which every conversion of the program's text (to UTF-8, UTF-16,
// code page 936, the notation's decoding) gives back byte for byte.
bool IsPlainAsciiText(std::string_view text);

// Whether `text` is written in backslash-u notation.
bool IsUnicodeNotation(const std::string& text);

// The UTF-8 bytes of a name or path, decoded from its own notation.
std::string RemoteNameUtf8(const std::string& text);

// A name or path as a query value: its UTF-8 bytes percent-encoded once
// (letters, digits and ' ( ) * - . _ kept, a space as "+").
std::string EncodeRemoteQueryValue(const std::string& text);

// A name or path as a string inside a percent-encoded JSON form value
// (`filelist`): the double quote, the backslash and control characters
// escaped for JSON, then encoded as above with the space as "%20".
// `curlyApostrophes` writes each apostrophe as U+2019 ("%E2%80%99").
std::string EncodeRemoteJsonText(const std::string& text, bool curlyApostrophes);

// The bytes of a name or path bound for a JSON string: RemoteNameUtf8, except
// that an unpaired surrogate keeps its code unit in the three-byte form of its
// value (UTF-8 has no form for it, a JSON string has its \u escape).
std::string RemoteNameJsonUtf8(const std::string& text);

// Those bytes percent-encoded as EncodeRemoteQueryValue encodes, for a part of
// a JSON body that JsonEscapeEncodedText makes a string of.
std::string EncodeRemoteNameForJson(const std::string& text);

// UTF-8 bytes as the inside of a JSON string: the double quote and the
// backslash escaped with a backslash, every other byte below 0x20 as "\u00XX",
// a surrogate's three-byte form (RemoteNameJsonUtf8) as the "\uXXXX" of its
// unit; all else byte for byte. Every name that goes into a JSON text passes
// here.
std::string JsonEscapedUtf8(const std::string& utf8);

// A name or path already percent-encoded for a JSON form value (UTF-8, any of
// the program's encoders; "+" a space) made a valid JSON string inside: each
// double quote, backslash and control character it encodes gets its JSON
// escape, itself percent-encoded, and so does the three-byte form of a
// surrogate (as the "\uXXXX" of its unit); everything else stays byte for
// byte, so an encoded name without those characters comes back unchanged.
std::string JsonEscapeEncodedText(const std::string& encoded);

// A name or path in the program's text as the inside of a JSON string, still
// in the program's text: escaped as JsonEscapedUtf8 does, the characters code
// page 936 lacks written as "\u" escapes (which JSON reads as those
// characters). A name without a double quote, backslash or control character
// comes back as the program holds it.
std::string JsonTextOfRemoteName(const std::string& text);

// The UTF-16LE bytes of a name or path, decoded from its own notation: every
// character as the service holds it (for a box that shows it).
std::string RemoteNameUtf16(const std::string& text);

// The same as code units, without a terminator.
std::u16string RemoteNameUnits(const std::string& text);

// The name as result logs and messages show it: plain text as it is; a name
// in backslash-u notation as code page 936 text when every character fits and
// the name holds no backslash-u of its own, else left in its notation, so no
// character turns into "?" and the text always reads back as the name.
std::string RemoteNameForDisplay(const std::string& text);

// UTF-16 bytes of a name (as the service's replies give it) in the same
// display form.
std::string RemoteNameFromUtf16(const std::string& utf16);

// Percent-encoded UTF-8 (as callers of the delete request give a path) in the
// same display form.
std::string RemoteNameFromEncoded(const std::string& encoded);

// A name or path as EncodeRemoteJsonText gives it (a string of a JSON text,
// percent-encoded) as the service reads it: percent-decoded, then read as the
// JSON string it is (every escape as the one character it stands for), as
// UTF-16 code units (little-endian bytes, the form of NamedOutcome::key); text
// that is no JSON string is taken as it stands.
std::string JsonEncodedNameUnits(const std::string& encoded);

// The same name in the display form above.
std::string RemoteNameFromJsonEncoded(const std::string& encoded);

// JsonEncodedNameUnits(EncodeRemoteJsonText(text, false)): a name or path's
// units as the service reads them from a rename list, without the detour
// where nothing in it needs one.
std::string RemoteJsonTextUnits(const std::string& text);
