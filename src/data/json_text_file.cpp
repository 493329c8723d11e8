/*
 * Parses a JSON file's bytes, choosing the parse by the encoding detected from the file's path.
 */
#include "data/json_text_file.h"

#include "data/json_document.h"
#include "foundation/text_file_encoding.h"

bool ParseJsonFileText(JsonDocument& document, const std::string& path, const std::string& bytes,
                       int32_t options) {
  if (DetectTextFileEncoding(path) == kTextFileUtf8) {
    // The UTF-8 parse gets the bytes after the skipped mark.
    return document.ParseUtf8(std::string(SkipUtf8ByteOrderMark(bytes)), options);
  }
  // Every other detected encoding takes the parser's default reading of the bytes.
  return document.Parse(bytes, options);
}
