// FetchCollectionPage: one 100-entry page of a folder for the collection.

#include <algorithm>

#include "foundation/text_search.h"
#include "foundation/waits.h"
#include "jobs/folder_collection.h"
#include "web/folder_listing.h"
#include "web/http_request.h"
#include "web/rename_task_state.h"
#include "web/service_conventions.h"
#include "web/service_wait_line.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kPageAttempts = 10;
constexpr int kPageTimeoutSeconds = 8;
constexpr int kRetryWaitMs = 500;
constexpr const char* kRequestUriTooLarge = "<title>414 Request-URI Too Large</title>";
constexpr const char* kSuccessMarker = "{\"errno\":0,";

}  // namespace

std::string FetchCollectionPage(const AccountSession& session, const std::string& folderPath,
                                int page) {
  page = std::max(page, 1);
  const ServiceWaitLine waitLine;
  const ListingSortOrder sort = ReadListingSortOrder();
  const std::string dir = EncodeListingDir(folderPath);
  std::string reply;
  int attempts = 0;  // sends that reached the service
  while (attempts < kPageAttempts) {
    if (RenameStopRequested()) {
      return {};
    }
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(
        ServiceUrl(FolderListingQuery(dir, page, sort.order, sort.desc, kCollectionPageSize)),
        {.cookies = &cookies,
         .status = &status,
         .timeoutSeconds = kPageTimeoutSeconds,
         .stopFlag = &g_renameStopRequested,
         .requestSent = &sent});
    if (!RequestReachedService(status, sent, RenameStopRequested)) {
      // The request never reached the service (refused, no name): the
      // service is waited for, as every other step of the task does, and the
      // attempts are kept for its answers.
      continue;
    }
    ++attempts;
    if (FindText(reply, kRequestUriTooLarge) != -1) {
      continue;
    }
    if (FindText(reply, kSuccessMarker) != -1) {
      return reply;
    }
    if (attempts < kPageAttempts) {
      PumpMessages();
      WaitPumpingMessages(kRetryWaitMs, kWaitMilliseconds, RenameStopRequested);
    }
  }
  if (RenameStopRequested()) {
    return {};
  }
  RecordFolderListingGivenUp(folderPath, page, reply);
  return {};
}
