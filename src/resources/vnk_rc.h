// Resource ids: menus, commands, dialogs and their controls, strings,
// messages and help.  Every id the program and its resources share is
// defined here once.
#ifndef VNK_RESOURCES_VNK_RC_H_
#define VNK_RESOURCES_VNK_RC_H_

// ---- Strings -------------------------------------------------------------
#define IDS_CLASS_NAME 3001    // "Vornak"
#define IDS_WINDOW_TITLE 3002  // product name and version
#define IDS_HELP_LIBRARY 3003  // "VNK.HLP"
#define IDS_HELP_TITLE 3004    // "Vornak Help"

// ---- Messages (message table 4000..4047) -----------------------------------
#define MSG_FIRST 4000
#define MSG_INIT_FAILED 4001
#define MSG_CREATE_WINDOW_FAILED 4002
#define MSG_NO_EXIT_LIST 4003
#define MSG_HELP_TITLE_STRING 4004
#define MSG_HELP_LIBRARY_NAME 4005
#define MSG_HELP_INSTANCE 4006
#define MSG_HELP_ASSOCIATE 4007
#define MSG_HELP_DISPLAY_FAILED 4008
#define MSG_HELP_FILE_MISSING 4009
#define MSG_INVALID_NODE 4010
#define MSG_NO_NODELIST_PATH 4011
#define MSG_NO_OUTBOUND_PATH 4012
#define MSG_OUTBOUND_EMPTY 4013
#define MSG_NO_MATCHING_FILES 4014
#define MSG_NOT_BUNDLE_OR_LIST 4015
#define MSG_RENAME_BUNDLE_FAILED 4016
#define MSG_ARE_YOU_SURE 4017
#define MSG_ERASE_FAILED 4018
#define MSG_OPEN_FAILED 4019
#define MSG_CANT_READDRESS 4020
#define MSG_READDRESS_UNSYNCH 4021
#define MSG_RENAME_FAILED 4022
#define MSG_BAD_OUTBOUND_EXTENSION 4023
#define MSG_EMPTY_4024 4024
#define MSG_FILE_NOT_FOUND 4025
#define MSG_NODE_SELECTED 4026
#define MSG_FILE_SELECTED 4027
#define MSG_NO_NODES 4028
#define MSG_NO_FILES 4029
#define MSG_NO_OUTBOUND 4030
#define MSG_POLL_EXISTS 4031
#define MSG_UNORPHAN_INVALID 4032
#define MSG_NOT_ORPHAN 4033
#define MSG_TRUNCATED_NOT_ORPHAN 4034
#define MSG_KEEP_NODE 4035
#define MSG_NODE_NOT_FOUND_KEEP 4036
#define MSG_SAME_FLAVOR 4037
#define MSG_MERGE_INTO 4038
#define MSG_MERGE_MISMATCH 4039
#define MSG_MERGE_OUTPUT_OPEN 4040
#define MSG_MERGE_INPUT_OPEN 4041
#define MSG_MERGE_OUTPUT_SEEK 4042
#define MSG_MERGE_INPUT_SEEK 4043
#define MSG_ONLY_ONE_OUTBOUND 4044
#define MSG_LAST 4047

#endif  // VNK_RESOURCES_VNK_RC_H_
