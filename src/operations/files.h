// File send, file request and update request for any number of nodes at
// once: every file listed is written for every node listed, in list order,
// each node getting its own list in the outbound of its zone.
//
// Lines (each ends with CR LF; a list whose last line has no line end gets
// one first, so that the new line stands on its own):
//
//   send        [prefix]path         the local path, absolute, as the mailer
//                                    opens it; prefix "#" truncate, "^" kill
//                                    after sending.  A name with a wildcard
//                                    ("*", "?") in its last part is written
//                                    as one line per regular file it matches
//                                    now, in name order, each with the
//                                    prefix; a wildcard is never written
//   request     NAME !PASSWORD       or "NAME" alone without a password;
//                                    name and password in upper case, and
//                                    neither holds a blank (space or tab),
//                                    which ends a field for every reader
//   update      as request, then " +T" newer than the local file (what an
//               update asks unless it asks " -T", older than); T is the
//               local file's last write in seconds since 1970 (UTC), in
//               decimal; no time when the local file is gone
//
// Refused before any node is touched, with nothing written: a wildcard
// that matches no file (4025 "Unable to find the requested file", the
// name behind it), a requested name or password with a blank (4210,
// 4211, the file's name behind it).
//
// Beside a running mailer: each node's list (and the poll a new request
// file brings) is written while that node's busy flag is held, in the
// directory of its files; a list that exists in another letter case is the
// one appended to; the whole list is rewritten atomically.  A busy node,
// or one whose list cannot be read or written, is told of with a title
// that names it and skipped (its NodeOutcome); the others go on, and the
// notices end with 4060 listing every node that got nothing.  Anything
// written: the outbound is to be read again at the first node.
//
// Notices, titled by the mode (IDS_SEND_FILES_TITLE, IDS_REQUEST_FILES_TITLE,
// IDS_UPDATE_REQUEST_TITLE): 4028 "No node number(s) were entered", 4029
// "No file name(s) were entered"; per node, naming it: 4030 (the zone's
// outbound could not be made), 4019 (the list could not be read), 4056 (not
// written), 4048 (the poll of a new request not written), each with its
// failure, and the busy flag's; MSG_LINK_REFUSED for a list or a point
// directory that is a symbolic link (nothing is written through one); then
// 4060 (warning) with the nodes.
#ifndef VNK_OPERATIONS_FILES_H_
#define VNK_OPERATIONS_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_types.h"
#include "core/net_address.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

class FileSystem;

// One file to send.
struct SentFile {
  std::string path;   // the local file, absolute, in its own letter case
  char prefix = ' ';  // ' ', '#', '^'
};

struct SendRequest {
  uint32_t flavor = FLAVOR_NORMAL;  // FLAVOR_*
  std::vector<NetAddress> nodes;    // zone filled in; a point's files are its own
  std::vector<SentFile> files;
};

// One file to request.
struct RequestedFile {
  std::string name;      // upper case (an update: the local file's name alone)
  std::string password;  // upper case; empty when none
  // An update request: the local file, absolute, and how its time counts:
  // '-' older than, anything else newer than.
  std::string localPath;
  char prefix = '+';
};

struct FileRequest {
  uint32_t flavor = FLAVOR_NORMAL;
  bool update = false;
  std::vector<NetAddress> nodes;
  std::vector<RequestedFile> files;
};

// The files a name to send stands for, absolute and in name order: the
// name itself when it names a regular file as it stands (wildcard
// characters and all); else, for a wildcard in its last part, every
// regular file of its directory that it matches in the file's own letter
// case.  Hidden files (a name beginning with ".") never match.  Empty when
// nothing matches, and for a wildcard in a directory part.
std::vector<std::string> FilesMatching(FileSystem& fs, const std::string& path);

// `files` with every wildcard replaced by the files it matches now
// (FilesMatching), each with its name's prefix; a file already among the
// result is not added again.  False, with *unmatched the name, when a name
// with a wildcard matches no file (a wildcard in a directory part never
// does).
bool ExpandSentFiles(FileSystem& fs, const std::vector<SentFile>& files,
                     std::vector<SentFile>* expanded, std::string* unmatched);

// 0 when `name` and `password` make a request line as they stand, else the
// message that refuses them: MSG_REQUEST_NAME_BLANK, MSG_REQUEST_PASSWORD_BLANK.
int RequestFieldFault(std::string_view name, std::string_view password);

[[nodiscard]] Outcome WriteAttachLists(const OperationContext& context, const SendRequest& request);
[[nodiscard]] Outcome WriteRequests(const OperationContext& context, const FileRequest& request);

}  // namespace vnk

#endif  // VNK_OPERATIONS_FILES_H_
