#pragma once
// A file holding requests as the emulator received them (method, target,
// header lines in their order and case, body), so that a program outside the
// emulator's process can send the very same requests again and tell whether
// another run received the same: the emulator program writes it at its end
// (--record FILE), bench/item_jobs_bench.cpp reads it.
//
// Every field is its length in decimal, a line feed and its bytes. The file
// is the number of requests, then each request's fields one after the other:
// method, target, the number of headers, each header's name and value, body.

#include <optional>
#include <string>
#include <vector>

#include "fakeservice/http_exchange.h"

// False when the file cannot be written whole.
bool WriteRequestRecord(const std::string& path, const std::vector<RecordedRequest>& requests);
// Nullopt when the file cannot be read or is not such a record.
std::optional<std::vector<RecordedRequest>> ReadRequestRecord(const std::string& path);
