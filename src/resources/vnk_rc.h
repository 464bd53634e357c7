// Resource ids: menus, commands, dialogs and their controls, strings,
// messages and help.  Every id the program and its resources share is
// defined here once.
#ifndef VNK_RESOURCES_VNK_RC_H_
#define VNK_RESOURCES_VNK_RC_H_

// ---- Resources shared by the main window ---------------------------------
#define ID_RESOURCE 100   // menu bar, accelerator table and icon of the main frame
#define ID_POPUP_MENU 101 // the "Actions" pop-up menu of the outbound list

// ---- Commands (menu items and accelerators, 2100..2164; 2165 below) --------
#define IDM_OPTIONS 2100         // "~Options" submenu
#define IDM_ABOUT 2101           // "~About VNK"
#define IDM_CONFIG 2102          // "~Configuration\tALT+C"
#define IDM_EXIT 2103            // "E~Xit\tALT+X"
#define IDM_HELP 2104            // "~Help" submenu
#define IDM_HELP_INDEX 2105      // "Help ~index"
#define IDM_HELP_GENERAL 2106    // "~General help"
#define IDM_HELP_CONTENTS 2107   // "Help ~Contents"
#define IDM_HELP_USING 2108      // "~Using help"
#define IDM_HELP_KEYS 2111       // "~Keys help"
#define IDM_RESCAN_NO_MENU 2112  // rescans like 2159; no menu item or key
#define IDM_NODELIST 2113        // "~Nodelist Editor\tALT+N"
#define IDM_FILE_FILTER 2114     // "~File Filtering\tALT+F"
#define IDM_ACTIONS 2130         // "Actions" submenu of the pop-up menu
#define IDM_READDRESS 2131       // "Re-Address"
#define IDM_CRASH 2132           // "Crash"
#define IDM_DIRECT 2133          // "Direct"
#define IDM_HOLD 2134            // "Hold"
#define IDM_LEAVE 2135           // "Leave"
#define IDM_NORMAL 2136          // "Normal"
#define IDM_IMMEDIATE 2137       // "Immediate"
#define IDM_ERASE 2138           // "Erase"
#define IDM_UNORPHAN 2139        // "Un-orphan"
#define IDM_MISC 2150            // "~Misc" submenu
#define IDM_CLEANUP 2151         // "~Cleanup\tALT+0" submenu (Alt+0 opens it)
#define IDM_CLEAN_NO_CONNECT 2152   // "~No Connects\tALT+1"
#define IDM_CLEAN_TRUNC_ARCMAIL 2153  // "~Trunc. ArcMail\tALT+2"
#define IDM_CLEAN_OTHER 2154        // "~OTHER Files\tALT+3"
#define IDM_CLEAN_MISSING 2155      // "~Missing Files\tALT+4"
#define IDM_CLEAN_EMPTY_FIAT 2156   // "~Empty FiAt\tALT+5"
#define IDM_CLEAN_UNUSED 2157       // in the cleanup range; no menu item or key
#define IDM_CLEAN_ALL 2158          // "~All of above\tALT+6"
#define IDM_RESCAN 2159          // "~Outbound Rescan\tALT+L"
#define IDM_POLL 2160            // "~Poll\tALT+P"
#define IDM_REQUEST 2161         // "~Request File\tALT+R"
#define IDM_SEND 2162            // "~Send File\tALT+S"
#define IDM_UPDATE_REQUEST 2163  // "~Update Request\tALT+U"
#define IDM_ZONE_CHANGE 2164     // "~Zone Change\tALT+Z"

// ---- Dialogs (1100..2200) ----------------------------------------------------
#define DLG_ABOUT 1100           // DialogAbout
#define DLG_CONFIG 1200          // DialogConfig
#define DLG_NETADDR 1300         // DialogNetAddr
#define DLG_ZONE 1400            // DialogZoneNumber
#define DLG_FILES 1500           // DialogFiles; also its send mode
#define DLG_FILES_REQUEST 1600   // DialogFiles' request mode (template 1500)
#define DLG_FILES_UPDATE 1601    // DialogFiles' update-request mode (template 1500)
#define DLG_POLL 1700            // DialogPoll
#define DLG_FILE_FILTER 1800     // DialogFileFiltering
#define DLG_FLAVOR 1810          // DialogFlavor
#define DLG_FILE_HANDLING 1900   // DialogFileHandling
#define DLG_NODELIST 2000        // DialogNodeList
#define DLG_NODE_SEARCH 2200     // DialogSearchNodeList

// Every dialog also uses DID_OK (1), DID_CANCEL (2), the "Help" button
// kHelpButtonId (9999) and unnamed statics kUnnamedStaticId (9998) of
// platform/ui.h.

// ---- Controls of 1100, the About box ------------------------------------------
#define IDC_ABOUT_ICON 0         // the program's icon (ID_RESOURCE)

// ---- Controls of 1200, DialogConfig -------------------------------------------
#define IDC_CFG_ADDRESS 1201
#define IDC_CFG_BBS_NAME 1202
#define IDC_CFG_SYSOP_NAME 1203
#define IDC_CFG_NODELIST_DIR 1204
#define IDC_CFG_OUTBOUND_DIR 1205
#define IDC_CFG_NO_CONFIRM 1207

// ---- Controls of 1300, DialogNetAddr ------------------------------------------
#define IDC_ADDR_FIELD 1301

// ---- Controls of 1400, DialogZoneNumber ---------------------------------------
#define IDC_ZONE_LIST 1401
#define IDC_ZONE_LABEL 1402      // "Select Zone Outbound "
#define IDC_ZONE_LABEL2 1404     // "From the Following List"

// ---- Controls of 1500, DialogFiles (all three modes) ----------------------------
#define IDC_FILES_NODE 1501
#define IDC_FILES_NODE_LIST 1502
#define IDC_FILES_FILE 1503
#define IDC_FILES_FILE_LIST 1504
#define IDC_FILES_NORMAL 1505
#define IDC_FILES_CRASH 1506
#define IDC_FILES_DIRECT 1507
#define IDC_FILES_HOLD 1508
#define IDC_FILES_LEAVE 1509
#define IDC_FILES_BROWSE 1510        // "Files Dialog", send mode only
#define IDC_FILES_PASSWORD 1511      // request modes only
#define IDC_FILES_ACCEPT_NODE 1512
#define IDC_FILES_ACCEPT_FILE 1513
#define IDC_FILES_HINT_TRUNC 1589    // send mode only
#define IDC_FILES_HINT_KILL 1590     // send mode only
#define IDC_FILES_HINT_OLDER 1591    // update-request mode only
#define IDC_FILES_HINT_NEWER 1592    // update-request mode only
#define IDC_FILES_PREFIX_LABEL 1593  // send and update-request modes
#define IDC_FILES_PASSWORD_LABEL 1594  // request modes only
#define IDC_FILES_NODE_LABEL 1595
#define IDC_FILES_FILE_LABEL 1597
#define IDC_FILES_PRIORITY 1599      // group box "Priority"

// ---- Controls of 1700, DialogPoll ---------------------------------------------
#define IDC_POLL_NODE_LABEL 1701
#define IDC_POLL_NODE 1702
#define IDC_POLL_FLAVOR 1703     // group box "Flavor"
#define IDC_POLL_NORMAL 1704
#define IDC_POLL_CRASH 1705
#define IDC_POLL_DIRECT 1706
#define IDC_POLL_LEAVE 1707
#define IDC_POLL_HOLD 1708
#define IDC_POLL_FRAME1 1709
#define IDC_POLL_FRAME2 1710

// ---- Controls of 1800, DialogFileFiltering --------------------------------------
#define IDC_FILTER_ATTACHED 1802   // "Files in .?LO"      0x004
#define IDC_FILTER_REQUESTED 1803  // "Files in .REQ"      0x080
#define IDC_FILTER_BUSY 1805       // "Busy (.BSY)"        0x001
#define IDC_FILTER_NO_CONNECT 1806 // "No Connect (.$$*)"  0x100
#define IDC_FILTER_OTHER 1807      // "Other"              0x400
#define IDC_FILTER_TRUNC 1808      // "Truncated ArcMail"  0x008

// ---- Controls of 1810, DialogFlavor ---------------------------------------------
#define IDC_FLAVOR_GROUP 1811
#define IDC_FLAVOR_NORMAL 1812
#define IDC_FLAVOR_CRASH 1813
#define IDC_FLAVOR_DIRECT 1814
#define IDC_FLAVOR_LEAVE 1815
#define IDC_FLAVOR_HOLD 1816

// ---- Controls of 1900, DialogFileHandling ---------------------------------------
#define IDC_HANDLING_NONE 1901
#define IDC_HANDLING_KILL 1902
#define IDC_HANDLING_TRUNC 1903
#define IDC_HANDLING_FRAME1 1905
#define IDC_HANDLING_FRAME2 1906
#define IDC_HANDLING_FRAME3 1909

// ---- Controls of 2000, DialogNodeList -------------------------------------------
#define IDC_NL_ZONE 2001
#define IDC_NL_NET 2002
#define IDC_NL_NODE 2003
#define IDC_NL_HUB 2004
#define IDC_NL_SYSOP_NAME 2005
#define IDC_NL_SYSTEM_NAME 2006
#define IDC_NL_LOCATION 2007
#define IDC_NL_PHONE 2008
#define IDC_NL_PASSWORD 2009
#define IDC_NL_MODEM_TYPE 2010
#define IDC_NL_BAUD 2011
#define IDC_NL_USER_COST 2012
#define IDC_NL_CALL_COST 2013
#define IDC_NL_FLAG_ZONE 2014
#define IDC_NL_FLAG_REGION 2015
#define IDC_NL_FLAG_HOST 2016
#define IDC_NL_FLAG_HUB 2017
#define IDC_NL_FLAG_CM 2018
#define IDC_NL_QUIT 2019
#define IDC_NL_ADD 2020
#define IDC_NL_UPD 2021
#define IDC_NL_CANCEL 2022
#define IDC_NL_SEARCH 2023
#define IDC_NL_LIST 2024
#define IDC_NL_PANEL_ADDRESS1 2025   // shaded panel behind the address row
#define IDC_NL_PANEL_ADDRESS2 2026
#define IDC_NL_PANEL_ADDRESS3 2027
#define IDC_NL_PANEL_RECORD1 2028    // shaded panel behind the record fields
#define IDC_NL_PANEL_RECORD2 2029
#define IDC_NL_PANEL_RECORD3 2030
#define IDC_NL_PANEL_BUTTONS1 2031   // shaded panel behind the buttons
#define IDC_NL_PANEL_BUTTONS2 2032
#define IDC_NL_PANEL_BUTTONS3 2033
#define IDC_NL_ZONE_LABEL 2034
#define IDC_NL_NET_LABEL 2035
#define IDC_NL_NODE_LABEL 2036
#define IDC_NL_HUB_LABEL 2037
#define IDC_NL_SYSOP_LABEL 2038
#define IDC_NL_SYSTEM_LABEL 2039
#define IDC_NL_LOCATION_LABEL 2040
#define IDC_NL_PHONE_LABEL 2041
#define IDC_NL_PASSWORD_LABEL 2042
#define IDC_NL_MODEM_TYPE_LABEL 2043
#define IDC_NL_BAUD_LABEL 2044
#define IDC_NL_USER_COST_LABEL 2045
#define IDC_NL_CALL_COST_LABEL 2046
#define IDC_NL_NET_LIST 2047         // the net list
#define IDC_NL_SEARCH_LIST 2048      // the search list, same place, hidden at start
#define IDC_NL_SWAP 2049
#define IDC_NL_DEL 2050

// ---- Controls of 2200, DialogSearchNodeList -------------------------------------
#define IDC_NS_PANEL1 2201           // shaded panel around the argument
#define IDC_NS_PANEL2 2202
#define IDC_NS_PANEL3 2203
#define IDC_NS_ARGUMENT 2204

// ---- Strings -------------------------------------------------------------
#define IDS_CLASS_NAME 3001    // "Vornak"
#define IDS_WINDOW_TITLE 3002  // product name and version
#define IDS_HELP_LIBRARY 3003  // "VNK.HLP"
#define IDS_HELP_TITLE 3004    // "Vornak Help"
#define IDS_VERSION 3005       // the version, from the build's project version
#define IDS_DEFAULT_TITLE 3006          // "YO! Vornak sez...": message boxes without a title
#define IDS_NO_HELP_TITLE 3007          // "VNK sez I can't help ya because..."
#define IDS_HELP_ITEM_NOT_FOUND 3008    // "Help for dialog %d, item %d not found"
#define IDS_HELP_DIALOG_NOT_FOUND 3009  // "Help for dialog %d not found"
#define IDS_ZONE_CHANGE_TITLE 3010      // "VNK Zone Change"
#define IDS_INIT_ERROR_TITLE 3011       // "Initialization Error"
#define IDS_NO_TERMINAL 3012            // "Vornak needs a terminal to run in"
#define IDS_LIST_TITLE 3013    // "Local Address: %u:%u/%u\nOutbound Zone: %u  Dir: %s"
#define IDS_COLUMN_ADDRESS 3014  // the six column titles, from the left
#define IDS_COLUMN_TYPE 3015
#define IDS_COLUMN_DATE 3016
#define IDS_COLUMN_TIME 3017
#define IDS_COLUMN_SIZE 3018
#define IDS_COLUMN_NAME 3019
#define IDS_NOT_A_FILE 3023    // "Not a file": the size of a listed name that is a FIFO, device...
#define IDS_LINE_CUT 3024      // "Line cut": the size of a list line longer than any path
#define IDS_UNREADABLE 3025    // "Unreadable": the size of a list or counter that cannot be read
#define IDS_SCAN_PROGRESS 3026     // "Reading the outbound: %zu files"
#define IDS_SCAN_PROGRESS_LISTS 3027  // "Reading lists and counters: %zu of %zu entries"
#define IDS_PROFILE_UNUSABLE 3028  // "VNK.INI cannot be read (%s): ..." at start-up
#define IDS_MISSING 3020         // "Missing": the size of a listed file that is not there
#define IDS_NOT_APPLICABLE 3021  // "N/A": the address of a file that belongs to no node
#define IDS_TRIES 3022           // " (%d Tries)" behind a no-connect counter's name
#define IDS_CONNECT_TRIES 3029   // " (%u good, %u bad)" behind a ".try" file's name
#define IDS_HELD_UNTIL 3030      // " (held until %s %s)" behind a ".hld" file's name
// 3050..3099: titles and texts of the outbound actions

// ---- Outbound action strings (3050..3099) -------------------------------------
#define IDS_FLAVOR_ERROR_TITLE 3050      // "Flavor Change Error"
#define IDS_MERGE_ERROR_TITLE 3051       // "Merge File Error"
#define IDS_INTERNAL_ERROR_TITLE 3052    // "VNK Internal Error"
#define IDS_READDRESS_WARNING_TITLE 3053 // "ReAddress Warning"
#define IDS_READDRESS_ERROR_TITLE 3054   // "ReAddress Error"
#define IDS_ERASE_ERROR_TITLE 3055       // "Erase File Error"
// 3080..3099: file send, file request, update request, clean-up
#define IDS_SEND_FILES_TITLE 3080        // "VNK Send Files": DialogFiles' title per mode
#define IDS_REQUEST_FILES_TITLE 3081     // "VNK Request Files"
#define IDS_UPDATE_REQUEST_TITLE 3082    // "VNK - Update Files Request"
#define IDS_FILE_CHOOSER_TITLE 3083      // "VNK Multiple File Selection"
#define IDS_FILE_CHOOSER_OK 3084         // "OK"
#define IDS_DELETE_NODES_TITLE 3085      // "DELETE SELECTED NODES"
#define IDS_DELETE_FILES_TITLE 3086      // "DELETE SELECTED FILES"
#define IDS_NODE_BOX_TITLE 3087          // "%s - %s": a box title naming the node
#define IDS_FILE_ITEM_PASSWORD 3088      // "%s,Pswd=%s": a file list line with a password
// 3100..3149: nodelist problems; 3150..3199: nodelist updates and the editor
// 3200..3249: the nodelist compiler; 3250..3299: the terminal's own texts

// ---- Nodelist strings (3100..3149) -------------------------------------------
// The title and texts of the nodelist problem boxes.  %1, %2, %3 stand for
// what NodelistProblemText puts in: the index file's name, the engine's
// error code, its site.
#define IDS_NL_PROBLEM_TITLE 3100    // "VNK sez..., Nodelist Problem"
#define IDS_NL_OPEN_INDEX 3101       // "Open of the nodelist index failed"
#define IDS_NL_OPEN_SYSOP_INDEX 3102 // "Open of the SysOp index failed"
#define IDS_NL_NET_NOT_FOUND 3103    // "Desired Zone:Net not found"
#define IDS_NL_SYSOP_NOT_FOUND 3104  // "SysOp not found"
#define IDS_NL_OPEN_DAT 3105         // "Open of the Nodelist .DAT failed"
#define IDS_NL_DAT_SEEK 3106         // ".DAT seek failed"
#define IDS_NL_DAT_READ 3107         // "Error reading .DAT"
#define IDS_NL_INDEX_DAMAGED 3108    // the index is damaged: %1 file, %2 code, %3 site
#define IDS_NL_INDEX_BUSY 3109       // another program is changing the index: %1 file
#define IDS_NL_NO_ENGINE 3110        // the index engine did not start: %1 code, %2 site
#define IDS_NL_FOREIGN_FILE 3360     // no file of ours stands under our file's name %1
#define IDS_COMPILE_INSTALL_BUSY 3361  // "another program is putting a nodelist in place in %s ..."
#define IDS_NL_INSTALL_UNFINISHED 3362 // an install cut off could be neither finished nor undone
#define IDS_NL_INDEX_MISMATCH 3363     // %1 is damaged: an entry leads to another node's record

// ---- Nodelist update and editor strings (3150..3199) --------------------------
// The texts of a failed update (in the problem box), the duplicate question
// and the editor's own texts.  %1 stands for the file's name, %2 for what
// was found.
#define IDS_NLU_NODE_REQUIRED 3150     // "A node number is required"
#define IDS_NLU_SYSOP_REQUIRED 3151    // "Name of SysOp is required"
#define IDS_NLU_PHONE_REQUIRED 3152    // "The system phone number is required"
#define IDS_NLU_BAUD_REQUIRED 3153     // "Modem baud rate >=300 is required"
#define IDS_NLU_BAUD_MULTIPLE 3154     // "Modem baud rate must be a multiple of 300 "
#define IDS_NLU_DAT_OPEN 3155          // "Unable to open .DAT file for update"
#define IDS_NLU_DAT_SEEK 3156          // "Seek to end of .DAT file failed"
#define IDS_NLU_DAT_WRITE 3157         // "Error writing to .DAT file"
#define IDS_NLU_NO_ENGINE 3158         // "BTree I/O failed to initialize"
#define IDS_NLU_OPEN_SYSOP 3159        // "Open of SysOp Index failed"
#define IDS_NLU_OPEN_ADDRESS 3160      // "Open of Nodelist Index failed"
#define IDS_NLU_NODE_EXISTS 3161       // "Node number already exists"
#define IDS_NLU_DUPLICATE 3162         // "Sysop index entry exists.  Add a duplicate?"
#define IDS_NLU_SYSOP_INSERT 3163      // "Error inserting into the SysOp Index"
#define IDS_NLU_ADDRESS_INSERT 3164    // "Error inserting into nodelist index"
#define IDS_NLU_SYSOP_WRITE 3165       // "Error writing to the SysOp Index"
#define IDS_NLU_ADDRESS_WRITE 3166     // "Error writing to the Nodelist Index"
#define IDS_NLU_SYSOP_DELETE 3167      // deleting from SYSOP.NDX failed
#define IDS_NLU_ADDRESS_DELETE 3168    // deleting from NODEX.NDX failed
#define IDS_NLU_NOT_LISTED 3169        // the node is no longer in the nodelist as listed
#define IDS_NLU_FOREIGN_RECORD 3170    // a record other software wrote: shown read-only
#define IDS_NLU_JOURNAL 3171           // the journal could not be written: %1 its name
#define IDS_NLU_RECOVERY 3172          // an unfinished update could not be undone
#define IDS_NLU_UNDO_PENDING 3173      // a failed update is undone at the next open
#define IDS_NLU_INDEX_UNSOUND 3174     // %1 fails its structure check: %2 the finding
#define IDS_NLU_REORDER 3175           // %1 could not be brought into order
#define IDS_NLU_INDEX_READ 3176        // reading %1 failed
#define IDS_NLU_DAT_BUSY 3177          // another program holds NODEX.DAT
#define IDS_NLU_DAT_TOO_LARGE 3178     // NODEX.DAT is as long as a reference reaches
#define IDS_NLU_CURSORS_OPEN 3179      // the session's cursors are still open
#define IDS_NLE_DELETE_TITLE 3180      // "Delete current node...": title of 4017 in the editor

// ---- Messages (message table 4000..4069) -----------------------------------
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
// The outbound actions beside a running mailer (4045..4059).
#define MSG_NODE_BUSY 4045              // "Node is busy, try again later"
#define MSG_BUSY_FLAG_FAILED 4046       // the node's busy flag could not be created
#define MSG_BUSY_FLAG_LEFT 4047         // the node's busy flag could not be removed
#define MSG_POLL_CREATE_FAILED 4048     // the poll packet could not be written
#define MSG_MERGE_OUTPUT_DAMAGED 4049   // the target packet lacks its closing zero word
#define MSG_MERGE_INPUT_DAMAGED 4050    // the source packet lacks its closing zero word
#define MSG_MERGE_OUTPUT_READ 4051      // the target could not be read
#define MSG_MERGE_INPUT_READ 4052       // the source could not be read
#define MSG_MERGE_WRITE_FAILED 4053     // the joined file could not be written
#define MSG_MERGE_UNDO_FAILED 4054      // the source stays and the target could not be put back
#define MSG_LINE_GONE 4055              // the line to erase is no longer in its list
#define MSG_WRITE_FAILED 4056           // a list could not be rewritten; it is unchanged
#define MSG_LIST_NOT_REWRITABLE 4057    // a list holding a cut line is never rewritten
// File send, file request and clean-up (4060..4069).
#define MSG_NODES_GOT_NOTHING 4060      // the nodes that got no line, listed after the text
#define MSG_LAST 4069

// ---- The terminal program's own: list search, key hints, the command line,
// ---- save failures (keys 102, commands 2180..2189, dialog 2400..2409,
// ---- strings 3250..3299, messages 4070..4079, help 12100..12199) --------
#define ID_LIST_KEYS 102         // the list's own keys: "/", F7 and "n"
#define IDM_SEARCH 2180          // "/" or F7: ask for a text, go to the next row holding it
#define IDM_SEARCH_NEXT 2181     // "n": the next row holding the last text
#define DLG_SEARCH 2400          // "VNK Search"
#define IDC_SEARCH_TEXT 2401     // the text looked for
#define IDS_HINT_HELP 3250       // the main window's key hints, "key\tlabel\tshort key\tshort label"
#define IDS_HINT_MENU 3251
#define IDS_HINT_ACTIONS 3252
#define IDS_HINT_SEARCH 3253
#define IDS_HINT_FILTER 3254
#define IDS_HINT_ZONE 3255
#define IDS_HINT_RESCAN 3256
#define IDS_HINT_EXIT 3257
#define IDS_HELP_HINT_LINK 3260  // the help window's key hints, in the same form
#define IDS_HELP_HINT_FOLLOW 3261
#define IDS_HELP_HINT_BACK 3262
#define IDS_HELP_HINT_CLOSE 3263
#define IDS_USAGE 3270           // the one-line usage, "Usage: vornak [OPTION]..."
#define IDS_HELP_TEXT 3271       // what --help prints after the usage line
#define IDS_VERSION_TEXT 3272    // what --version prints: "vornak %s"
#define IDS_UNKNOWN_OPTION 3273  // "vornak: unrecognised option '%s'"
#define IDS_SAVE_FAILED_TITLE 3274  // "Settings Not Saved"
#define MSG_SAVE_FAILED 4070        // "Unable to save the settings in %s: %s"
#define MSG_SEARCH_NOT_FOUND 4071   // "No row holds \"%s\""
#define MSG_TERMINAL_FIRST 4070
#define MSG_TERMINAL_LAST 4079
#define HELP_SUBTABLE_SEARCH 12100
#define HP_SEARCH 12110             // the search dialog
#define HP_SEARCH_TEXT 12120        // its text field

// ---- Help ------------------------------------------------------------------
#define HELP_TABLE 1000               // help table: window -> subtable, extended panel
#define HELP_SUBTABLE_MAIN 2000       // main window and its menus
#define HELP_SUBTABLE_CONFIG 3000
#define HELP_SUBTABLE_NETADDR 4000
#define HELP_SUBTABLE_ZONE 5000
#define HELP_SUBTABLE_FILES 6000
#define HELP_SUBTABLE_POLL 7000
#define HELP_SUBTABLE_FILE_FILTER 8000
#define HELP_SUBTABLE_FLAVOR 9000
#define HELP_SUBTABLE_NODELIST 11000
#define HELP_SUBTABLE_NODE_SEARCH 11001

// Extended-help panels of the windows and dialogs in the help table.
#define HP_MAIN 2100
#define HP_CONFIG 3010
#define HP_NETADDR 4010
#define HP_ZONE 5010
#define HP_FILES 6010
#define HP_POLL 7010
#define HP_FILE_FILTER 8010
#define HP_FLAVOR 9010
#define HP_NODELIST 11010
#define HP_NODE_SEARCH 11070

// Panels of the help library that no table names.
#define HP_KEYS 100          // keys help
#define HP_USING_HELP 101    // help on using help
#define HP_ENTRY_TYPES 102   // what each entry type and flavor means
#define HP_OUTBOUND_NAMES 103  // outbound directories and file names
#define HP_MESSAGES 104      // the message boxes and what to do about them

// ---- The nodelist compiler ------------------------------------------------
// Its command, dialog, strings (3200..3249), messages (4080..4089) and help
// (12000..12099).
#define IDM_COMPILE_NODELIST 2170    // "Compile ~Nodelist..." in the Misc menu; no key

#define DLG_COMPILE_NODELIST 2300    // DialogCompileNodelist
#define IDC_CNL_NODELIST 2301        // the text nodelist (or a ZIP holding it)
#define IDC_CNL_NODEDIFF 2302        // a nodediff applied first; may stay empty
#define IDC_CNL_POINTLIST 2303       // a Boss-format pointlist; may stay empty
#define IDC_CNL_OUT_DIR 2304         // where the three files go
#define IDC_CNL_IGNORE_CRC 2305      // compile a list whose CRC does not match

#define IDS_COMPILE_TITLE 3200           // "VNK Compile Nodelist": the dialog's boxes
#define IDS_COMPILE_USAGE 3201           // the command's usage text
#define IDS_COMPILE_FAILED 3202          // "vornak %s: %s": the command's one failure line
#define IDS_COMPILE_NEEDS_VALUE 3203     // "%s needs a value (see --help)"
#define IDS_COMPILE_GIVEN_TWICE 3204     // "%s given twice"
#define IDS_COMPILE_UNKNOWN_OPTION 3205  // "unknown option %s (see --help)"
#define IDS_COMPILE_TWO_NODELISTS 3206   // "more than one nodelist given (see --help)"
#define IDS_COMPILE_NO_NODELIST 3207     // "no nodelist given (see --help)"
#define IDS_COMPILE_NO_DIRECTORY 3208    // "no nodelist directory: give --out DIR or ..."
#define IDS_COMPILE_WROTE 3209           // "Wrote %s": a list a nodediff made
#define IDS_COMPILE_MORE_ISSUES 3210     // "... and %zu more"
#define IDS_COMPILE_SUMMARY 3211         // "Compiled %s into %s: %zu nodes, ... %.2f s"
#define IDS_COMPILE_PROGRESS 3212        // "Compiling": the progress bar's label
#define IDS_COMPILE_ISSUES 3213          // "Findings in the input: %zu; the first: %s"
#define IDS_CRC_MATCHES 3220             // "CRC %u matches"
#define IDS_CRC_MATCHES_CRLF 3221        // "CRC %u matches (read with CR LF line ends)"
#define IDS_CRC_MISMATCH 3222            // "CRC %u does not match the list (computed %u)"
#define IDS_CRC_NONE 3223                // "no CRC in the first line"
#define IDS_COMPILE_NO_OUT_DIR 3224      // "the nodelist directory %s does not exist"
#define IDS_COMPILE_DIFF_CRC 3225        // "%s: the list it makes fails its check: %s"
#define IDS_COMPILE_DIFF_SAME_NAME 3226  // "%s: the new list would take the old list's name %s"
#define IDS_COMPILE_CANNOT_WRITE 3227    // "cannot write %s"
#define IDS_COMPILE_NO_NODES 3228        // "%s: no node entries"
#define IDS_COMPILE_DAT_TOO_BIG 3229     // "NODEX.DAT would grow beyond 2 GiB"
#define IDS_COMPILE_ADDRESS_INDEX 3230   // "the address index cannot be built"
#define IDS_COMPILE_SYSOP_INDEX 3231     // "the sysop index cannot be built"
#define IDS_COMPILE_CANNOT_RESTORE 3233  // "the old nodelist files cannot be put back ... %s"
#define IDS_COMPILE_CANNOT_MOVE 3235     // "cannot move %s aside"
#define IDS_COMPILE_CANNOT_RENAME 3236   // "cannot rename %s to %s"
#define IDS_COMPILE_OLD_KEPT 3237        // "%s; the old nodelist is kept"
#define IDS_COMPILE_CANNOT_READ 3239     // "cannot read %s"
#define IDS_ZIP_UNREADABLE 3240          // "the ZIP archive cannot be read"
#define IDS_ZIP_DAMAGED 3241             // "the ZIP archive is damaged"
#define IDS_ZIP_EMPTY 3242               // "the ZIP archive holds no file"
#define IDS_ZIP_CANNOT_UNPACK 3243       // "cannot unpack %s from the ZIP archive"
#define IDS_ZIP_TOO_LARGE 3244           // "%s in the ZIP archive is larger than %zu MiB"

#define MSG_COMPILE_FIRST 4080
#define MSG_COMPILE_NO_NODELIST 4080         // "No nodelist file was entered"
#define MSG_COMPILE_NODELIST_MISSING 4081    // "Unable to find the nodelist file"
#define MSG_COMPILE_NODEDIFF_MISSING 4082    // "Unable to find the nodediff file"
#define MSG_COMPILE_POINTLIST_MISSING 4083   // "Unable to find the pointlist file"
#define MSG_COMPILE_NO_OUT_DIR 4084          // "Unable to find the output directory"
#define MSG_COMPILE_DONE 4085                // "Nodelist compiled", then the summary
#define MSG_COMPILE_NOT_DONE 4086            // "The nodelist could not be compiled", then why
#define MSG_COMPILE_LAST 4089

#define HELP_SUBTABLE_COMPILE 12000   // the dialog's controls
#define HP_COMPILE 12010              // the dialog's extended help
#define HP_COMPILE_NODELIST 12020
#define HP_COMPILE_NODEDIFF 12030
#define HP_COMPILE_POINTLIST 12040
#define HP_COMPILE_OUT_DIR 12050
#define HP_COMPILE_IGNORE_CRC 12060
#define HP_COMPILE_COMMAND 12090      // the Misc menu's item, in subtable 2000

// ---- The main window and the dialogs on the screen (strings 3450..3499,
// ---- messages 4170..4189, help 12400..12449) ------------------------------
#define IDS_OUTBOUND_NO_FILES 3450   // the list's line while the outbound holds no file
#define IDS_LIST_ALL_HIDDEN 3451     // the list's line while the file filter hides every file
#define MSG_SCREEN_FIRST 4170
#define MSG_ZONE_NEEDED 4170         // the own address typed without a zone on a first run
#define MSG_SCREEN_LAST 4189
// ---- Re-addressing across zones and onto existing files, the packet header,
// ---- changes made whole after a crash (strings 3500..3549, messages
// ---- 4190..4209, help 12450..12499) ------------------------------------------
#define IDS_UNFINISHED_TITLE 3500             // "Unfinished Change"
#define MSG_READDRESS_FIRST 4190
#define MSG_PACKET_NOT_TYPE2_READDRESS 4190   // a packet not of type 2 is not re-addressed
#define MSG_PACKET_NOT_TYPE2_MERGE 4191       // a packet not of type 2 is not merged
#define MSG_CHANGE_FINISHED 4192              // an earlier run's change was finished
#define MSG_CHANGE_UNDONE 4193                // an earlier run's change was undone
#define MSG_CHANGE_WAITS 4194                 // an earlier run's change waits for a busy node
#define MSG_CHANGE_NOT_FINISHED 4195          // an earlier run's change could not be finished
#define MSG_CHANGE_PENDING 4196               // another change of the outbound is not finished
#define MSG_CHANGE_LEFT 4197                  // a failed change could not be undone now
#define MSG_READDRESS_LAST 4209
// ---- Networks: several at once, each with its addresses, outbound and
// ---- nodelist (dialogs and controls 2450..2499, strings 3900..3999,
// ---- messages 4300..4329, help 12750..12849) ---------------------------------
#define DLG_NETWORK 2450             // DialogNetwork: add or change one network
#define IDC_NET_NAME 2451            // the name (the mailer's domain)
#define IDC_NET_ALIASES 2452         // other names of it, apart by blanks
#define IDC_NET_ADDRESSES 2453       // the own addresses, the first the main one
#define IDC_NET_OUTBOUND 2454        // the main outbound
#define IDC_NET_ZONE 2455            // its default zone
#define IDC_NET_NODELIST 2456        // the nodelist directory; may stay empty
#define DLG_BINKD_IMPORT 2460        // DialogBinkdImport: "Read from binkd.cfg"
#define IDC_BINKD_FILE 2461          // the configuration file
#define IDC_BINKD_READ 2462          // "Read": reads it and shows what it found
#define IDC_BINKD_FOUND 2463         // what was found, and what was not taken
#define DLG_NETWORK_CHOICE 2470      // DialogNetworkChoice: the network of a shared zone
#define IDC_CHOICE_TEXT 2471         // names the address
#define IDC_CHOICE_LIST 2472         // the networks holding its zone
#define IDC_CFG_NETWORKS_LABEL 2480  // 1200's "Networks"
#define IDC_CFG_NETWORKS 2481        // 1200's list of the networks
#define IDC_CFG_NETWORK_ADD 2482     // "Add"
#define IDC_CFG_NETWORK_CHANGE 2483  // "Change"
#define IDC_CFG_NETWORK_REMOVE 2484  // "Remove"
#define IDC_CFG_BINKD 2485           // "Read from binkd.cfg"

#define IDS_LIST_TITLE_NETWORK 3900    // "Local Address: %s\nOutbound Zone: %s %u  Dir: %s"
#define IDS_WINDOW_TITLE_NETWORK 3901  // "%s - %s %u": the program, the network and zone shown
#define IDS_NETWORK_ADD_TITLE 3902     // "VNK Add Network"
#define IDS_NETWORK_CHANGE_TITLE 3903  // "VNK Change Network"
#define IDS_NETWORK_REMOVE_TITLE 3904  // "Remove Network"
#define IDS_NETWORKS_TITLE 3905        // "VNK Networks": the title of their boxes
#define IDS_NETWORK_ROW 3906           // "%-12s %-24s %s": name, main address, main outbound
#define IDS_NETWORK_UNNAMED 3907       // "(no name)"
#define IDS_ZONE_ROW 3908              // "%-18s %s": "fidonet 2", the directory
#define IDS_BINKD_NETWORK 3909         // "%s: %s; outbound %s, zone %u"
#define IDS_BINKD_ALIASES 3910         // "  also named %s"
#define IDS_BINKD_NONE_TAKEN 3911      // "Not taken:"
#define IDS_BINKD_TITLE 3912           // "Read from binkd.cfg": the title of its boxes
#define IDS_BINKD_DEFAULT_FILE 3913    // "/etc/binkd/binkd.cfg"
#define IDS_IMPORT_FAILED 3914         // "vornak --import-binkd: %s"
#define IDS_IMPORT_WROTE 3915          // "Wrote %zu networks into %s"
#define IDS_IMPORT_NEEDS_FILE 3916     // "--import-binkd needs the file binkd reads"
#define IDS_IMPORT_NOTHING 3917        // "%s names no network with an address"
#define IDS_NETWORKS_UNREADABLE 3918   // "the networks in %s cannot be read (%s); ..."
#define IDS_EDITOR_TITLE_NETWORK 3919  // "Vornak Nodelist Editor - %s"
#define IDS_NO_NETWORK_NAMED 3920      // "no network is named %s (the networks: %s)"
#define IDS_COMPILE_NETWORK_NO_NODELIST 3921  // "network %s has no nodelist directory"
#define IDS_CHOICE_TEXT 3922           // "Zone %u of %s is in more than one network:"
#define IDS_NETWORK_CHOICE_TITLE 3923  // "VNK Which Network"
#define IDS_NOT_TAKEN_LINE 3924        // "%s:%s: %s: %s": file, line, why, the text
#define IDS_READ_LINE 3925             // "Read %s"
#define IDS_CHOICE_ROW 3926            // "%s (%s)": a network and its main outbound
#define IDS_IMPORT_CANNOT_READ 3927    // "cannot read %s: %s"
#define IDS_COMPILE_OUT_OR_NETWORK 3928  // "give --out DIR or --network NAME, not both"

// Why a network or a line of binkd.cfg is not taken ("%s" in turn: NetworkText).
#define IDS_WHY_NO_NAME 3930  // "it has no name"
#define IDS_WHY_BAD_NAME 3931  // ""%s" is no network name (letters, digits and "._-")"
#define IDS_WHY_NO_ADDRESS 3932  // "it has no own address"
#define IDS_WHY_ADDRESS_ZONE 3933  // "an own address needs its zone"
#define IDS_WHY_OUTBOUND_PATH 3934  // "its main outbound is not an absolute path"
#define IDS_WHY_OUTBOUND_DOT 3935  // "its main outbound's name holds a ".": ..."
#define IDS_WHY_NODELIST_PATH 3936  // "its nodelist directory is not an absolute path"
#define IDS_WHY_SHOWN 3937  // "the outbound shown is none of its zones"
#define IDS_WHY_NAME_TWICE 3938  // "the name %s twice"
#define IDS_WHY_NAME_TAKEN 3939  // "the name %s is another network's"
#define IDS_WHY_OUTBOUND_TAKEN 3940  // "its main outbound is another network's"
#define IDS_WHY_NOT_OWN_ADDRESS 3941  // "%s is not an own address with its zone (...)"
#define IDS_WHY_ZONE 3942  // "the default zone is not a number of 1 to 65535"
#define IDS_WHY_LAYOUT 3943  // "not a list of networks of this version"
#define IDS_WHY_NOT_UNDERSTOOD 3944  // "not understood"
#define IDS_WHY_NO_NETWORK_LINE 3945  // "belongs to no network"
#define IDS_WHY_ADDRESS_TWICE 3946  // "an address given twice"
#define IDS_WHY_CURRENT 3947  // "names no network"
#define IDS_WHY_EMPTY 3948  // "it holds no network"
#define IDS_WHY_NOT_HEX 3949  // "its value is not hex bytes"
#define IDS_WHY_LINE 3950  // "line %s: %s: "%s""
#define IDS_WHY_OF_NETWORK 3951  // "network %s: %s"
#define IDS_WHY_OF_FIRST 3952  // "the first network: %s"
#define IDS_BINKD_WHY_DOMAIN_ARGS 3955  // "a domain line has a name, a main outbound and ..."
#define IDS_BINKD_WHY_NAME 3956  // "not a domain name of letters, digits and "._-""
#define IDS_BINKD_WHY_TWICE 3957  // "the domain is defined twice"
#define IDS_BINKD_WHY_ALIAS_ARGS 3958  // "an alias names one domain"
#define IDS_BINKD_WHY_ALIAS_UNDEFINED 3959  // "an alias of a domain not defined before it"
#define IDS_BINKD_WHY_DOS_PATH 3960  // "the main outbound is no path of this system"
#define IDS_BINKD_WHY_EXTENSION 3961  // "the main outbound's name has an extension"
#define IDS_BINKD_WHY_ZONE 3962  // "the default zone is not a number of 1 to 65535"
#define IDS_BINKD_WHY_BEFORE_DOMAIN 3963  // "an address before any domain line"
#define IDS_BINKD_WHY_ADDRESS 3964  // "not an address with its zone"
#define IDS_BINKD_WHY_UNDEFINED 3965  // "an address of a domain not defined"
#define IDS_BINKD_WHY_NO_FILE 3966  // "an include names no file"
#define IDS_BINKD_WHY_DEPTH 3967  // "includes nested deeper than binkd reads them"
#define IDS_BINKD_WHY_LOOP 3968  // "the include loops back to a file it is read from"
#define IDS_BINKD_WHY_UNREADABLE 3969  // "the file cannot be read: %s"
#define IDS_BINKD_WHY_NO_ADDRESS 3970  // "no address of this domain: the network is left out"
#define IDS_BINKD_WHY_PERCENT 3971  // "a %NAME% not closed"

#define MSG_NETWORKS_FIRST 4300
#define MSG_NETWORKS_UNREADABLE 4300   // the networks entry of VNK.INI cannot be read
#define MSG_NETWORKS_LOCKED 4301       // ... so the networks are not changed
#define MSG_UNKNOWN_NETWORK 4302       // an address typed with a domain no network has
#define MSG_OTHER_NETWORK 4303         // a re-address into another network is refused
#define MSG_NETWORK_REFUSED 4304       // a network's values break a rule, named
#define MSG_FIRST_NETWORK_STAYS 4305   // the first network cannot be removed
#define MSG_BINKD_UNREADABLE 4306      // binkd.cfg cannot be read
#define MSG_BINKD_NOTHING 4307         // binkd.cfg names no network with an address
#define MSG_NO_NETWORK_NODELIST 4308   // the network shown has no nodelist directory
#define MSG_NO_NETWORK_OUTBOUND 4309   // a network's main outbound does not exist
#define MSG_NO_NETWORK_NODELIST_DIR 4310  // a network's nodelist directory does not exist
#define MSG_BINKD_NOT_READ 4311        // the import's OK before anything was read
#define MSG_NETWORKS_LAST 4329

#define HELP_SUBTABLE_NETWORK 12750     // dialog 2450's controls
#define HP_NETWORK 12760                // the network dialog
#define HP_NETWORK_NAME 12761
#define HP_NETWORK_ALIASES 12762
#define HP_NETWORK_ADDRESSES 12763
#define HP_NETWORK_OUTBOUND 12764
#define HP_NETWORK_ZONE 12765
#define HP_NETWORK_NODELIST 12766
#define HELP_SUBTABLE_BINKD_IMPORT 12770  // dialog 2460's controls
#define HP_BINKD_IMPORT 12780           // the import dialog
#define HP_BINKD_FILE 12781
#define HP_BINKD_FOUND 12782
#define HELP_SUBTABLE_NETWORK_CHOICE 12790  // dialog 2470's controls
#define HP_NETWORK_CHOICE 12800         // the choice of a network
#define HP_CFG_NETWORKS 12810           // 1200's networks list and its buttons
#define HP_CFG_BINKD 12811              // 1200's "Read from binkd.cfg"
#define HP_NETWORKS 12820               // networks: how addresses find theirs (no table names it)

// ---- What an operation tells of a file operation that failed -----------------
// Strings 3300..3349.
#define IDS_FILE_FAILURE 3300    // "%s: %s": the file and the system's reason
#define IDS_RENAME_FAILURE 3301  // "%s -> %s: %s": a rename's two names and the reason

// ---- The pop-up menu's texts (its items come from the command table) ------
#define IDS_POPUP_ACTIONS 3310    // "Actions": the submenu
#define IDS_POPUP_READDRESS 3311  // "Re-Address"
#define IDS_POPUP_CRASH 3312      // "Crash"
#define IDS_POPUP_DIRECT 3313     // "Direct"
#define IDS_POPUP_HOLD 3314       // "Hold"
#define IDS_POPUP_LEAVE 3315      // "Leave"
#define IDS_POPUP_NORMAL 3316     // "Normal"
#define IDS_POPUP_ERASE 3317      // "Erase"
#define IDS_POPUP_UNORPHAN 3318   // "Un-orphan"

// ---- Sending, requesting, flavors and what erase and clean-ups do ---------
// Strings 3550..3599, messages 4210..4229, controls 2700..2799, help
// 12500..12549; the pop-up's Immediate is 2137 above.
#define IDS_POPUP_IMMEDIATE 3550      // "Immediate"
#define IDS_DELETES_FILE 3551         // "This deletes %s.": what a question is about
#define IDS_DELETES_LIST 3552         // "This deletes %s; the files it names stay."
#define IDS_REMOVES_LINE_FROM 3553    // "... the line %s from %s; the file it names stays."
#define IDS_DELETES_FILES 3554        // "This deletes %s files: %s."
#define IDS_REMOVES_LINE 3555         // "This removes the line %s from its attach list."
#define IDS_REMOVES_LINES 3556        // "This removes %s lines from their attach lists: %s."
#define IDS_NAMES_AND_MORE 3557       // "%s and %s more": the first names, then how many more
#define IDS_FILES_REMOVED 3558        // "Files removed: ": the clean-up's summary, a line each
#define IDS_LINES_REMOVED 3559        // "Lines removed: "
#define IDS_NODES_BUSY 3560           // "Nodes skipped as busy: "
#define IDS_NOT_REMOVED 3561          // "Not removed (told of above): "
#define IDS_MARKED_FILES 3562         // "For %s nodes: %s", behind 4212
#define IDS_CLEANUP_TITLE 3563        // "VNK Cleanup"
#define IDS_REMOVES_REQUEST_LINE 3564 // "This removes the line %s from %s."
#define IDS_KEPT_CHANGED 3565         // "Kept, changed since the scan: "
#define MSG_SEND_FIRST 4210
#define MSG_REQUEST_NAME_BLANK 4210     // a requested name holds a blank
#define MSG_REQUEST_PASSWORD_BLANK 4211 // a request password holds a blank
#define MSG_MARKED_FOR_SEVERAL 4212     // "^" or "#" files for more than one node
#define MSG_CLEANUP_DONE 4213           // what a clean-up did, in lines after the text
#define MSG_CLEANUP_NOTHING 4214        // a clean-up found nothing of its classes
#define MSG_SEND_LAST 4229
#define IDC_FILES_IMMEDIATE 2701        // the files dialog's "Immediate" priority
#define IDC_POLL_IMMEDIATE 2702         // the poll's "Immediate" flavor
#define IDC_FLAVOR_IMMEDIATE 2703       // the un-orphan flavor dialog's "Immediate"
#define HP_IMMEDIATE 12500              // the pop-up's Immediate
#define HP_FILES_IMMEDIATE 12510
#define HP_POLL_IMMEDIATE 12520
#define HP_FLAVOR_IMMEDIATE 12530

// ---- Links, stale busy flags and abandoned temporaries (commands
// ---- 2165..2169, controls 2800..2899, strings 3600..3649, messages
// ---- 4230..4249, help 12550..12599) ---------------------------------------
#define IDM_CLEAN_STALE_FLAGS 2165   // "Stale ~Flags\tALT+7" in the Cleanup submenu
#define IDC_CFG_STALE_MINUTES 2801   // DialogConfig: minutes after which a busy flag is stale
#define IDS_LINK 3600                // "Link": the size of a name that is a symbolic link
#define IDS_DEAD_LINK 3601           // "Dead link": the size of a link that leads nowhere
#define IDS_LINK_TARGET 3602         // " -> %s": behind a link's name, what it says
#define IDS_STALE_NOTE 3603          // "stale: %s": why a flag is stale, behind its type
#define IDS_STALE_PROCESS_GONE 3604  // "process %s gone"
#define IDS_AGE_MINUTES 3605         // "%s min"
#define IDS_AGE_HOURS 3606           // "%s h"
#define IDS_AGE_DAYS 3607            // "%s d"
#define IDS_STALE_FLAG_TITLE 3608    // "Stale Busy Flag": the question's title
#define IDS_STALE_FLAG_LINE 3609     // "%s (%s)": a flag's path and why it is stale
#define MSG_LINKS_FIRST 4230
#define MSG_LINK_REFUSED 4230           // a symbolic link: nothing is changed through it
#define MSG_STALE_FLAG_QUESTION 4231    // the node's only flags are stale: remove them and go on?
#define MSG_STALE_FLAG_NOT_REMOVED 4232 // a stale flag could not be removed
#define MSG_STALE_MINUTES_INVALID 4233  // the configuration's minutes are no number it takes
#define MSG_LINKS_LAST 4249
#define HP_CLEAN_STALE_FLAGS 12550   // the Cleanup submenu's "Stale Flags"
#define HP_CFG_STALE_MINUTES 12560   // the configuration's stale-flag minutes
// ---- The command line's subcommands (strings 3700..3799, messages
// ---- 4250..4279) -----------------------------------------------------------
#define IDS_CLI_LINE 3700               // "vornak %s: %s": a line on standard error
#define IDS_CLI_TRY_HELP 3701           // "Try 'vornak %s --help'." behind a usage error
#define IDS_CLI_DONE 3702               // the status words of the output lines
#define IDS_CLI_WOULD 3703              // "done" in a dry run
#define IDS_CLI_BUSY 3704
#define IDS_CLI_FAILED 3705
#define IDS_CLI_SKIPPED 3706
#define IDS_CLI_UNKNOWN_OPTION 3707     // the usage errors
#define IDS_CLI_GIVEN_TWICE 3708
#define IDS_CLI_TAKES_NO_VALUE 3709
#define IDS_CLI_NEEDS_VALUE 3710
#define IDS_CLI_EXCLUSIVE 3711
#define IDS_CLI_EXTRA_WORD 3712
#define IDS_CLI_BAD_ADDRESS 3713
#define IDS_CLI_BAD_ZONE 3714
#define IDS_CLI_BAD_FLAVOR 3715
#define IDS_CLI_BAD_DURATION 3716
#define IDS_CLI_BAD_KIND 3717
#define IDS_CLI_BAD_CLASS 3718
#define IDS_CLI_NO_CLASS 3719
#define IDS_CLI_NO_ADDRESS 3720
#define IDS_CLI_NO_FILE 3721
#define IDS_CLI_NO_ENTRY 3722
#define IDS_CLI_NO_FLAVOR 3723
#define IDS_CLI_NO_NAME 3724
#define IDS_CLI_BAD_NET 3725
#define IDS_CLI_NO_NODELIST_COMMAND 3726
#define IDS_CLI_UNKNOWN_COMMAND 3727
#define IDS_CLI_NOT_WITHOUT_YES 3728    // a question answered No for want of --yes
#define IDS_CLI_MERGED_INTO 3729        // "%s (merged)": what a merged entry became
#define IDS_CLI_NOTE_TRIES 3730         // what counters say in a listing
#define IDS_CLI_NOTE_CONNECTS 3731
#define IDS_CLI_NOTE_HELD 3732
#define IDS_CLI_TSV_ROWS 3733           // the header lines of --tsv
#define IDS_CLI_TSV_SUMMARY 3734
#define IDS_CLI_SUMMARY_FILES 3735      // the words of a summary line
#define IDS_CLI_SUMMARY_BYTES 3736
#define IDS_CLI_SUMMARY_BUSY 3737
#define IDS_CLI_SUMMARY_TRIES 3738
#define IDS_CLI_SUMMARY_CONNECTS 3739
#define IDS_CLI_RECORD_HUB 3740         // a nodelist record's hub
#define IDS_CLI_INDEX_SOUND 3741        // nodelist check: an index that passed
#define IDS_CLI_INDEX_BUSY 3742         // ... that another program holds locked
#define IDS_CLI_SUMMARY_OLDEST 3743
#define IDS_CLI_AMBIGUOUS_ZONE 3760     // an address whose zone several networks hold
#define IDS_CLI_NOT_OF_NETWORK 3761     // an address of a network other than --network's
#define IDS_CLI_USAGE_LIST 3750         // each subcommand's --help
#define IDS_CLI_USAGE_POLL 3751
#define IDS_CLI_USAGE_SEND 3752
#define IDS_CLI_USAGE_REQUEST 3753
#define IDS_CLI_USAGE_FLAVOR 3754
#define IDS_CLI_USAGE_READDRESS 3755
#define IDS_CLI_USAGE_ERASE 3756
#define IDS_CLI_USAGE_UNORPHAN 3757
#define IDS_CLI_USAGE_CLEAN 3758
#define IDS_CLI_USAGE_NODELIST 3759
#define MSG_CLI_FIRST 4250
#define MSG_CLI_NOT_LISTED 4250         // an address the nodelist does not list
#define MSG_CLI_NODELIST_PROBLEM 4251   // an address the nodelist cannot tell of
#define MSG_CLI_NO_ENTRY 4252           // a name no file of the outbound has
#define MSG_CLI_AMBIGUOUS 4253          // a name several files have
#define MSG_CLI_NO_LINE 4254            // erase --line: no such line
#define MSG_CLI_NOT_A_LIST 4255         // erase --line: not a list
#define MSG_CLI_UNREADABLE_FILE 4256    // a file to send that cannot be read
#define MSG_CLI_NO_CONFIG 4257          // no configuration record
#define MSG_CLI_CONFIG_UNUSABLE 4258    // a configuration file that cannot be read
#define MSG_CLI_NO_OUTBOUND 4259        // no outbound at all
#define MSG_CLI_NO_ZONE 4260            // --zone: no outbound of that zone
#define MSG_CLI_NOT_IN_NODELIST 4261    // a nodelist search found nothing
#define MSG_CLI_INDEX_DAMAGED 4262      // nodelist check: an index that failed
#define MSG_CLI_INDEX_UNREADABLE 4263   // nodelist check: an index that cannot be read
#define MSG_CLI_LAST 4279

// ---- Many rows at once: marks, the actions on marked rows, sorting, the
// ---- queue summary and the status line (commands 2115..2129, dialogs
// ---- 2900..2999, strings 3800..3899, messages 4280..4299, help
// ---- 12650..12749) --------------------------------------------------------
#define IDM_MARK 2115              // Space or Insert: the selected row marked (or not), then down
#define IDM_MARK_MATCHING 2116     // "+": the rows whose names match a wildcard marked
#define IDM_UNMARK_MATCHING 2117   // "-": the rows whose names match a wildcard unmarked
#define IDM_INVERT_MARKS 2118      // "*": every row marked that was not, and not that was
#define IDM_QUEUE_SUMMARY 2119     // F3: the queue summary in place of the list, and back
#define IDM_SORT_MENU 2120         // F6: the "Sort by" pop-up
#define IDM_SORT 2121              // the pop-up's "Sort by" submenu
#define IDM_SORT_ADDRESS 2122      // "~Address": the list's own order
#define IDM_SORT_TYPE 2123         // "~Type"
#define IDM_SORT_DATE 2124         // "~Date"
#define IDM_SORT_SIZE 2125         // "~Size"
#define IDM_SORT_NAME 2126         // "~Name"
#define IDM_MARK_CLICK 2127        // Ctrl and a click on a row: that row marked (or not)
#define ID_SORT_MENU 2128          // the "Sort by" pop-up menu
#define IDM_MARK_WITH_LINES 2129   // "=": a list's row marked (or not) with its lines' rows, then past them

#define DLG_MARK 2900              // "VNK Mark Rows" / "VNK Unmark Rows": a wildcard
#define IDC_MARK_PATTERN 2901      // the wildcard
#define IDC_MARK_LINES 2902        // "Lines of matching lists too": their lines' rows as well
#define IDC_POLL_ACCEPT 2910       // DialogPoll: "Accept" puts the node into the list
#define IDC_POLL_NODE_LIST 2911    // DialogPoll: the nodes to poll

#define IDS_MARK_TITLE 3800            // "VNK Mark Rows"
#define IDS_UNMARK_TITLE 3801          // "VNK Unmark Rows"
#define IDS_QUEUE_COLUMN_ADDRESS 3802  // the summary's six column titles, from the left
#define IDS_QUEUE_COLUMN_FILES 3803
#define IDS_QUEUE_COLUMN_BYTES 3804
#define IDS_QUEUE_COLUMN_OLDEST 3805
#define IDS_QUEUE_COLUMN_TRIES 3806
#define IDS_QUEUE_COLUMN_WAITING 3807
#define IDS_QUEUE_IMMEDIATE 3810       // the words of the bytes waiting per flavor
#define IDS_QUEUE_CRASH 3811
#define IDS_QUEUE_DIRECT 3812
#define IDS_QUEUE_NORMAL 3813
#define IDS_QUEUE_HOLD 3814
#define IDS_QUEUE_LEAVE 3815
#define IDS_QUEUE_REQUESTS 3816
#define IDS_QUEUE_BUSY 3817            // what stands at the node
#define IDS_QUEUE_CALLING 3818
#define IDS_QUEUE_HELD 3819
#define IDS_QUEUE_EMPTY 3820           // the summary's line while no node has a file
#define IDS_STATUS_GAP 3830            // between the parts of the status line
#define IDS_STATUS_ROWS 3831           // "%s of %s rows"
#define IDS_STATUS_MARKED 3832         // "%s marked, %s bytes"
#define IDS_STATUS_NO_FILTER 3833      // "Filter: none"
#define IDS_STATUS_FILTER 3834         // "Filter: hides %s"
#define IDS_STATUS_HIDES_BUSY 3835     // the kinds of file the filter hides
#define IDS_STATUS_HIDES_NO_CONNECT 3836
#define IDS_STATUS_HIDES_OTHER 3837
#define IDS_STATUS_HIDES_REQUESTED 3838
#define IDS_STATUS_HIDES_ATTACHED 3839
#define IDS_STATUS_HIDES_TRUNCATED 3840
#define IDS_STATUS_SORT 3841           // "Sort: %s"
#define IDS_STATUS_REVERSED 3842       // "%s, reversed"
#define IDS_STATUS_SORT_ADDRESS 3843   // the orders' names
#define IDS_STATUS_SORT_TYPE 3844
#define IDS_STATUS_SORT_DATE 3845
#define IDS_STATUS_SORT_SIZE 3846
#define IDS_STATUS_SORT_NAME 3847
#define IDS_STATUS_QUEUE 3848          // "Queue: %s nodes and points, %s files, %s bytes waiting ..."
#define IDS_SORT_MENU 3850             // "Sort by": the pop-up's submenu
#define IDS_SORT_ADDRESS 3851          // its items
#define IDS_SORT_TYPE 3852
#define IDS_SORT_DATE 3853
#define IDS_SORT_SIZE 3854
#define IDS_SORT_NAME 3855
#define IDS_HINT_MARK 3860             // key hints, as IDS_HINT_HELP
#define IDS_HINT_QUEUE 3861
#define IDS_HINT_SORT 3862
#define IDS_MARKED_TITLE 3870          // "Marked Rows": the boxes of the actions on marked rows
#define IDS_MARKED_NAMES_MORE 3871     // "%s and %s more": the first names of many
#define IDS_MARKED_DONE 3872           // "Done: %s"
#define IDS_MARKED_BUSY 3873           // "Skipped, node busy: %s (%s)"
#define IDS_MARKED_FAILED 3874         // "Failed: %s"
#define IDS_MARKED_NOT_CHANGED 3875    // "Not changed: %s"
#define IDS_MARKED_ITEM 3876           // "  %s: %s": a row and what was told of it
#define IDS_MARKED_MORE 3877           // "  ... and %s more"
#define IDS_POLL_DONE 3878             // "Polled: %s"
#define IDS_POLL_NOT_DONE 3879         // "Not polled: %s"
#define IDS_POLL_TITLE 3880            // "VNK Generate Poll": the poll's summary box
#define IDS_MARKED_NOT_MERGED 3881     // why a row left as it was: its merge was declined
#define IDS_MARKED_READDRESS_TO 3882   // "%s to %s": the re-address and the new address
#define IDS_MARKED_WITH_LIST 3883      // "with its list %s": a line that went as its list did

#define MSG_ROWS_FIRST 4280
#define MSG_MARKED_CONFIRM 4280        // "%s the %s marked rows: %s?"
#define MSG_MARKED_MERGE 4281          // "%s of them would be joined into files that exist: %s. ..."
#define MSG_MARKED_SUMMARY 4282        // "%s: %s of %s marked rows done"
#define MSG_POLL_SUMMARY 4283          // "Polls written for %s of %s nodes"
#define MSG_MARK_NO_MATCH 4284         // "No row's name matches \"%s\""
#define MSG_MARKED_MERGE_READDRESSED 4285  // "%s of them met files of their new names: ..."
#define MSG_ROWS_LAST 4299

#define HP_MARKING 12650               // marking rows: keys and mouse
#define HELP_SUBTABLE_MARK 12651       // the wildcard dialog's controls
#define HP_MARK_DIALOG 12652           // the wildcard dialog
#define HP_MARK_PATTERN 12653          // its field
#define HP_MARKED_ACTIONS 12660        // the pop-up's actions on every marked row
#define HP_SORTING 12670               // sorting the list
#define HP_QUEUE_SUMMARY 12680         // the queue summary
#define HP_STATUS_LINE 12690           // the status line
#define HP_POLL_ACCEPT 12700           // DialogPoll's Accept
#define HP_POLL_NODE_LIST 12701        // DialogPoll's node list
#define HP_MARK_WITH_LINES 12720       // "=": a list marked with its lines
#define HP_MARK_LINES 12721            // the wildcard dialog's "Lines of matching lists too"

#endif  // VNK_RESOURCES_VNK_RC_H_
