#pragma once
// The program's JSON files (the account list, the keyword rules): read as
// UTF-8, a byte-order mark skipped, when the file looks like UTF-8
// (DetectTextFileEncoding), else as code page 936 text. Any thread.

#include <cstdint>
#include <string>

#include "data/json_parser.h"

class JsonDocument;

// Parses `bytes`, the content of the file at `path`, into `document` with the
// parser's option bits (data/json_parser.h); true when it parsed.
bool ParseJsonFileText(JsonDocument& document, const std::string& path, const std::string& bytes,
                       int32_t options = kJsonDecodeUnicodeEscapes);
