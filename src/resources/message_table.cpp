/*
 * Turns a message id into its text, using constant tables held in this file. Two blocks of ids are
 * arrays indexed by the id less the block's first id, so a position in them is part of the data.
 * The other blocks are short lists of id and text pairs, which are scanned for a match. The one
 * public function picks the block by range, then indexes or scans it, and gives null when nothing
 * fits. The texts are string literals handed out as they stand: a "%s" in one is still there when
 * the caller gets it.
 */
#include "resources/message_table.h"

#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// Index = id - MSG_FIRST.
const char* const kMessages[MSG_LAST - MSG_FIRST + 1] = {
    "",                                                     // 4000
    "Initialization failed",                                // 4001
    "Creation of the main window failed",                   // 4002
    "Unable to load exit list processor",                   // 4003
    "Unable to load help title string, help is disabled",   // 4004
    "Unable to load help library name, help is disabled",   // 4005
    "Unable to create help instance, help is disabled",     // 4006
    "Help associate failed, help is disabled",              // 4007
    "Display Help Panel failed",                            // 4008
    "Unable to find help file, help is diabled",            // 4009
    "Invalid node number",                                  // 4010
    "Unable to find node list path",                        // 4011
    "Unable to find outbound path",                         // 4012
    "Outbound path is empty",                               // 4013
    "No matching files found",                              // 4014
    "The file is not a bundle or file list",                // 4015
    "Unable to rename bundle or file list",                 // 4016
    "ARE YOU SURE?",                                        // 4017
    "Error erasing file",                                   // 4018
    "Unable to open file",                                  // 4019
    "Can't re-address that file type",                      // 4020
    "Re-address will unsynch parent attach list",           // 4021
    "Unable to rename file",                                // 4022
    "Outbound dir has invalid extension",                   // 4023
    "",                                                     // 4024
    "Unable to find the requested file",                    // 4025
    "Node number is already selected",                      // 4026
    "File name is already selected",                        // 4027
    "No node number(s) were entered",                       // 4028
    "No file name(s) were entered",                         // 4029
    "Outbound does not exist",                              // 4030
    "Poll of requested type already exists",                // 4031
    "Selected file invalid for Un-Orphan",                  // 4032
    "Selected file is not an orphan",                       // 4033
    "Truncated ArcMail bundles are not orphans",            // 4034
    "Keep node number anyway",                              // 4035
    "Node not found, keep node number anyway",              // 4036
    "Selected entry is same flavor",                        // 4037
    "New type exists, merge into it?",                      // 4038
    "Merge Mismatch, notify author",                        // 4039
    "Can't open merge output file",                         // 4040
    "Can't open merge input file",                          // 4041
    "Seek to end of merge output file failed",              // 4042
    "Seek failed on merge input file",                      // 4043
    "There is only one outbound",                           // 4044
    // The outbound actions beside a running mailer.
    "Node is busy, try again later",                        // 4045
    "Unable to create the node's busy flag",                // 4046
    "Unable to remove the node's busy flag",                // 4047
    "Unable to create the poll packet",                     // 4048
    "Merge output file does not end like a packet, not merged",  // 4049
    "Merge input file does not end like a packet, not merged",   // 4050
    "Error reading merge output file",                      // 4051
    "Error reading merge input file",                       // 4052
    "Error writing merge output file, nothing was merged",  // 4053
    "Merge could not be undone: the input's messages are in both files",  // 4054
    "The line is no longer in its list file",               // 4055
    "Unable to write file, it is unchanged",                // 4056
    ("The list holds a line longer than any path and cannot be rewritten safely; "
     "it is unchanged"),                                    // 4057
    "",                                                     // 4058
    "",                                                     // 4059
    // File send, file request and clean-up.
    "Nothing was written for these nodes:",                 // 4060
    "",                                                     // 4061
    "",                                                     // 4062
    "",                                                     // 4063
    "",                                                     // 4064
    "",                                                     // 4065
    "",                                                     // 4066
    "",                                                     // 4067
    "",                                                     // 4068
    "",                                                     // 4069
};

// The terminal program's own messages.  Index = id - MSG_TERMINAL_FIRST.
// "%s" stands for a text the caller gives (ShowMessageWith).
const char* const kTerminalMessages[MSG_TERMINAL_LAST - MSG_TERMINAL_FIRST + 1] = {
    "Unable to save the settings in %s: %s",                // 4070
    "No row holds \"%s\"",                                  // 4071
    "", "", "", "", "", "", "", "",                         // 4072..4079
};

// The nodelist compiler's messages (4080..4089); ids without a text here
// have none.
struct CompileMessage {
  // Matched by value, so the rows of a table may stand in any order, and of two rows with the same
  // id the first would win. The id has to lie within the range that LoadMessageText tests before
  // it scans the table; a row outside that range would not be found.
  int id;
  // A literal that lives as long as the program. The number and order of its "%s" marks are an
  // agreement with the caller: "%s: %s of %s marked rows done" takes three texts in that order,
  // the counts among them given as text too. Rewording a message must keep the marks as they are,
  // or the callers must change with it.
  const char* text;
};
// Seven of the block's ten ids have a row; the other three run through the scan unmatched and give
// null. Since the size of the array follows from its rows, a new message needs just a row here
// with an id of this block, with no gaps to fill as in the two indexed arrays.
const CompileMessage kCompileMessages[] = {
    {MSG_COMPILE_NO_NODELIST, "No nodelist file was entered"},
    {MSG_COMPILE_NODELIST_MISSING, "Unable to find the nodelist file"},
    {MSG_COMPILE_NODEDIFF_MISSING, "Unable to find the nodediff file"},
    {MSG_COMPILE_POINTLIST_MISSING, "Unable to find the pointlist file"},
    {MSG_COMPILE_NO_OUT_DIR, "Unable to find the output directory"},
    {MSG_COMPILE_DONE, "Nodelist compiled"},
    {MSG_COMPILE_NOT_DONE, "The nodelist could not be compiled"},
};

// The messages of the main window and the dialogs (4170..4189), as the
// compiler's.
const CompileMessage kScreenMessages[] = {
    {MSG_ZONE_NEEDED,
     "The address needs its zone: type it as zone:net/node, for example 2:250/7"},
};

// Re-addressing and the changes made whole after a crash (4190..4209), as
// the compiler's.
const CompileMessage kReAddressMessages[] = {
    {MSG_PACKET_NOT_TYPE2_READDRESS, "Not a type 2 packet: it was not re-addressed"},
    {MSG_PACKET_NOT_TYPE2_MERGE, "Not a type 2 packet: nothing was merged"},
    {MSG_CHANGE_FINISHED, "A merge or re-address cut short by an earlier run was completed"},
    {MSG_CHANGE_UNDONE, "A merge or re-address cut short by an earlier run was undone"},
    {MSG_CHANGE_WAITS,
     "A merge or re-address cut short by an earlier run waits for its node, which is busy; "
     "it is completed or undone when the node is free"},
    {MSG_CHANGE_NOT_FINISHED,
     "A merge or re-address cut short by an earlier run could not be completed or undone"},
    {MSG_CHANGE_PENDING, "Another merge or re-address here is not finished, try again later"},
    {MSG_CHANGE_LEFT, "The change could not be undone now; Vornak completes or undoes it later"},
};

// Sending, requesting and what clean-ups do (4210..4229), as the
// compiler's.
const CompileMessage kSendMessages[] = {
    {MSG_REQUEST_NAME_BLANK, "A requested file name cannot hold a blank"},
    {MSG_REQUEST_PASSWORD_BLANK, "A request password cannot hold a blank"},
    {MSG_MARKED_FOR_SEVERAL,
     "A file marked \"^\" or \"#\" is deleted or truncated once the first node has it: "
     "the other nodes may get nothing. Queue it for every node anyway?"},
    {MSG_CLEANUP_DONE, "The cleanup is done"},
    {MSG_CLEANUP_NOTHING, "Nothing to clean up: the list shows no file of that kind"},
};

// Links, stale busy flags and temporaries (4230..4249), as the compiler's.
const CompileMessage kLinkMessages[] = {
    {MSG_LINK_REFUSED, "The file is a symbolic link; Vornak changes nothing through one"},
    {MSG_STALE_FLAG_QUESTION,
     "The node's busy flag is stale: the program that made it is gone, or it is older than "
     "the configuration allows. Remove it and go on?"},
    {MSG_STALE_FLAG_NOT_REMOVED, "Unable to remove the stale busy flag"},
    {MSG_STALE_MINUTES_INVALID,
     "A busy flag is stale after a whole number of minutes, from 0 (never by its age) to "
     "999999"},
};

// The command line's refusals (4250..4279), as the compiler's.
const CompileMessage kCliMessages[] = {
    {MSG_CLI_NOT_LISTED, "%s is not in the nodelist: not taken without --unlisted"},
    {MSG_CLI_NODELIST_PROBLEM,
     "%s could not be looked up in the nodelist (%s): not taken without --unlisted"},
    {MSG_CLI_NO_ENTRY, "No such file in the outbound: %s"},
    {MSG_CLI_AMBIGUOUS, "%s names more than one file: %s; name the one meant with its directory"},
    {MSG_CLI_NO_LINE, "%s holds no line %s"},
    {MSG_CLI_NOT_A_LIST, "Not an attach list or a file request: %s"},
    {MSG_CLI_UNREADABLE_FILE, "Unable to read the file to send: %s: %s"},
    {MSG_CLI_NO_CONFIG, "No configuration in %s: start vornak there once, or give --config FILE"},
    {MSG_CLI_CONFIG_UNUSABLE, "Unable to read the configuration %s: %s"},
    {MSG_CLI_NO_OUTBOUND, "The outbound %s does not exist"},
    {MSG_CLI_NO_ZONE, "No outbound of zone %s beside %s"},
    {MSG_CLI_NOT_IN_NODELIST, "Not in the nodelist: %s"},
    {MSG_CLI_INDEX_DAMAGED, "%s is damaged: check %s failed at block %s: %s"},
    {MSG_CLI_INDEX_UNREADABLE, "%s cannot be checked: %s"},
};

// The messages of the actions on many rows at once (4280..4299), as the
// compiler's.
const CompileMessage kRowsMessages[] = {
    {MSG_MARKED_CONFIRM, "%s the %s marked rows: %s?"},
    {MSG_MARKED_MERGE,
     "%s of them would be joined into files that exist: %s.  Merge them all?  "
     "No leaves those as they are; Cancel does nothing"},
    {MSG_MARKED_SUMMARY, "%s: %s of %s marked rows done"},
    {MSG_POLL_SUMMARY, "Polls written for %s of %s nodes"},
    {MSG_MARK_NO_MATCH, "No row's name matches \"%s\""},
    {MSG_MARKED_MERGE_READDRESSED,
     "%s of them met files of their new names: %s.  Join them into those files?  "
     "No leaves them as they are"},
};

// The networks (4300..4329), as the compiler's.
const CompileMessage kNetworkMessages[] = {
    {MSG_NETWORKS_UNREADABLE,
     "The networks in %s cannot be read (%s). Only the first network is used, and they are "
     "not saved over: mend or remove their line VNK_NETWORKS"},
    {MSG_NETWORKS_LOCKED,
     "The networks in VNK.INI cannot be read, so they are not changed: mend or remove their "
     "line VNK_NETWORKS first"},
    {MSG_UNKNOWN_NETWORK, "No network is named %s"},
    {MSG_OTHER_NETWORK,
     "%s is in network %s: a packet's passwords and routing belong to its own network, so "
     "nothing is re-addressed into another"},
    {MSG_NETWORK_REFUSED, "The network cannot be taken: %s"},
    {MSG_FIRST_NETWORK_STAYS,
     "The first network is the one the fields above describe: it cannot be removed"},
    {MSG_BINKD_UNREADABLE, "Unable to read %s: %s"},
    {MSG_BINKD_NOTHING, "%s names no network with an address: nothing is taken"},
    {MSG_NO_NETWORK_NODELIST, "Network %s has no nodelist directory"},
    {MSG_NO_NETWORK_OUTBOUND, "Unable to find the network's outbound %s"},
    {MSG_NO_NETWORK_NODELIST_DIR, "Unable to find the network's nodelist directory %s"},
    {MSG_BINKD_NOT_READ, "Read the file first: nothing has been found yet"},
};

}  // namespace

// Tests the id against one block after another, and the first block that holds it decides the
// answer. The blocks do not overlap, so the order of the tests does not affect the result; a new
// block must keep clear of the others, or the earlier test would hide part of the later one. The
// pointer refers to static text, which the caller must not free or write to. Null means that there
// is no such message, but a pointer that is not null may still lead to an empty text.
const char* LoadMessageText(int id) {
  if (id >= MSG_CLI_FIRST && id <= MSG_CLI_LAST) {
    for (const CompileMessage& m : kCliMessages)
      if (m.id == id) return m.text;
    // An id of this block without a row ends here and does not go on to the other tables, which
    // could not hold it in any case. The branches that follow and scan a list end in the same way.
    return nullptr;
  }
  // Both bounds belong to the block, as in the other tests. The blocks from 4170 to 4329 adjoin
  // without gaps, so 4209 is still a re-addressing message, 4210 is the first id here, and 4229 is
  // the last before the links begin.
  if (id >= MSG_SEND_FIRST && id <= MSG_SEND_LAST) {
    for (const CompileMessage& m : kSendMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  if (id >= MSG_LINKS_FIRST && id <= MSG_LINKS_LAST) {
    for (const CompileMessage& m : kLinkMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  // Every text of this block holds at least one "%s", so none of them is ready to be shown as it
  // is returned.
  if (id >= MSG_ROWS_FIRST && id <= MSG_ROWS_LAST) {
    for (const CompileMessage& m : kRowsMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  // The highest block, 4300 to 4329. A larger id, such as 4330, fails this test and all the
  // others, and gets its null from the range check near the end of the function.
  if (id >= MSG_NETWORKS_FIRST && id <= MSG_NETWORKS_LAST) {
    for (const CompileMessage& m : kNetworkMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  // The table has a single row so far, so nineteen of the twenty ids in this block give null.
  if (id >= MSG_SCREEN_FIRST && id <= MSG_SCREEN_LAST) {
    for (const CompileMessage& m : kScreenMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  if (id >= MSG_READDRESS_FIRST && id <= MSG_READDRESS_LAST) {
    for (const CompileMessage& m : kReAddressMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  if (id >= MSG_TERMINAL_FIRST && id <= MSG_TERMINAL_LAST) {
    // Id 4071 gives index 1, the text for a search that found no row. The range test above keeps
    // the index within the array, whose size comes from the same two constants.
    const char* text = kTerminalMessages[id - MSG_TERMINAL_FIRST];
    // Unused ids hold "" to keep the later positions right, and are turned into null here: 4075
    // gives index 5, an empty text, and so null. The test reads the first character, so each slot
    // needs a string; a slot left out at the end of the array would be a null pointer.
    return *text != '\0' ? text : nullptr;
  }
  if (id >= MSG_COMPILE_FIRST && id <= MSG_COMPILE_LAST) {
    for (const CompileMessage& m : kCompileMessages)
      if (m.id == id) return m.text;
    return nullptr;
  }
  // What arrives here belongs to none of the blocks above. The check must come before the indexing
  // below, since an id such as 4100, which lies between two blocks, or a negative one would point
  // outside the array.
  if (id < MSG_FIRST || id > MSG_LAST) return nullptr;
  // Id 4045 gives index 45, the text about a busy node. Unlike the terminal program's block, an
  // empty slot is returned as it is: 4024 gives "" and not null, so a caller that tests for null
  // alone will take it for a message.
  return kMessages[id - MSG_FIRST];
}

}  // namespace vnk
