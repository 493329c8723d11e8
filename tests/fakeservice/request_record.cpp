/*
 * Writes and reads the request record file. WriteRequestRecord lays out each value with PutField
 * as a decimal length, a line feed and the bytes. ReadRequestRecord walks the file back with
 * TakeField and TakeCount, which share one offset and move it forward field by field. Lengths, not
 * separators, bound each field, so any bytes come back unchanged, line feeds and NULs included. A
 * file is accepted only when every field it promises is there whole and nothing follows the last
 * request.
 */
#include "fakeservice/request_record.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace {

// "GET" becomes "3\nGET"; an empty field becomes "0\n".
void PutField(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += '\n';
  out += field;
}

// Reads one field at `at` into `field`; false at a malformed or cut field.
bool TakeField(const std::string& in, size_t& at, std::string& field) {
  // The length text runs from `at` to the next line feed; with no line feed left the field is cut.
  const size_t end = in.find('\n', at);
  if (end == std::string::npos)
    return false;
  size_t length = 0;
  // The digits must fill the whole length text: an empty length ("\n"), a sign, another character
  // or a value too big for size_t is refused. The length must also fit in the bytes after the line
  // feed. For "3\nGET" at 0: end is 1, length is 3, and 5 - 1 - 1 = 3 bytes remain, so it is read
  // and `at` moves to 5.
  const auto [stop, error] = std::from_chars(in.data() + at, in.data() + end, length);
  if (error != std::errc() || stop != in.data() + end || length > in.size() - end - 1)
    return false;
  field.assign(in, end + 1, length);
  at = end + 1 + length;
  return true;
}

// Reads a field holding a count in decimal.
bool TakeCount(const std::string& in, size_t& at, size_t& count) {
  // A count is a field of its own, so "2" is stored as "1\n2". Its content must then be plain
  // decimal digits and nothing else.
  std::string field;
  if (!TakeField(in, at, field))
    return false;
  const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), count);
  return error == std::errc() && stop == field.data() + field.size() && !field.empty();
}

}  // namespace

bool WriteRequestRecord(const std::string& path, const std::vector<RecordedRequest>& requests) {
  // The whole record is built in memory first, so the file gets one write.
  std::string out;
  PutField(out, std::to_string(requests.size()));
  for (const RecordedRequest& request : requests) {
    PutField(out, request.method);
    PutField(out, request.target);
    PutField(out, std::to_string(request.headers.size()));
    for (const auto& [name, value] : request.headers) {
      PutField(out, name);
      PutField(out, value);
    }
    PutField(out, request.body);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  // The stream state after close() covers the open, the write and the close, so a failure in any
  // of them gives false.
  return static_cast<bool>(file);
}

std::optional<std::vector<RecordedRequest>> ReadRequestRecord(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<RecordedRequest> requests;
  size_t at = 0;
  // `total` is the request count the file promises. A file that promises more than it holds fails
  // at its first missing field, and the vector grows only as requests are read.
  size_t total = 0;
  if (!TakeCount(in, at, total))
    return std::nullopt;
  while (requests.size() < total) {
    RecordedRequest request;
    size_t headers = 0;
    if (!TakeField(in, at, request.method) || !TakeField(in, at, request.target) ||
        !TakeCount(in, at, headers))
      return std::nullopt;
    for (size_t i = 0; i < headers; ++i) {
      std::string name;
      std::string value;
      if (!TakeField(in, at, name) || !TakeField(in, at, value))
        return std::nullopt;
      request.headers.emplace_back(std::move(name), std::move(value));
    }
    if (!TakeField(in, at, request.body))
      return std::nullopt;
    requests.push_back(std::move(request));
  }
  // Bytes left over after the promised requests make the whole file invalid rather than being
  // ignored.
  if (at != in.size())
    return std::nullopt;
  return requests;
}
