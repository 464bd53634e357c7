/*
 * Lays out the program's dialogs as constant tables and finds one by its id. Small builders turn
 * text and position into a ControlTemplate, each dialog keeps its controls in an array of its own,
 * and MakeDialog joins that array with an id, a title and a size in kDialogs. FindDialogTemplate
 * and DialogTemplates give out views of kDialogs, so callers neither copy nor free anything. The
 * order within an array matters as well as the positions, since the Tab order and the radio groups
 * follow it.
 */
#include "resources/dialog_templates.h"

#include <iterator>

#include "platform/ui.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// ---- Control builders (x, y: top-left cell; w, h: cells) ---------------------

constexpr ControlTemplate Label(int id, const char* text, int x, int y, int w,
                                uint32_t style = 0) {
  // The 0 after the text stands where Entry puts its limit. The height is fixed at one row, so
  // longer wording takes a label for each row, as the zone dialog does with its labels on rows 1
  // and 2.
  return {id, ControlKind::kStatic, text, 0, x, y, w, 1, style};
}
// For wording that is never looked up: all these controls share kUnnamedStaticId, so the id cannot
// single one out. Text that has to be changed, shown or disabled later needs Label and an id of
// its own, like the password label of the files dialog.
constexpr ControlTemplate Text(const char* text, int x, int y, int w, uint32_t style = 0) {
  return Label(kUnnamedStaticId, text, x, y, w, style);
}
// The limit comes before the position, and all of them are ints, so a swapped pair still compiles.
// Entry(IDC_CFG_ADDRESS, 20, 19, 1, 21) has limit 20 and covers columns 19 to 39 of row 1.
constexpr ControlTemplate Entry(int id, int limit, int x, int y, int w, uint32_t style = 0) {
  // Limit and width are independent. The BBS name has limit 29 in 30 cells, while the directory
  // fields of the same dialog have limit 256 in 49 cells.
  return {id, ControlKind::kEntry, "", limit, x, y, w, 1, style};
}
constexpr ControlTemplate Button(int id, const char* text, int x, int y, int w,
                                 uint32_t style = 0) {
  // The width is not worked out from the text, so a new caption needs a new count. The buttons
  // here have at least four cells more than their text: "Cancel" has 6 letters and 10 cells, "Read
  // from binkd.cfg" 19 characters and 23 cells. No dialog gives CTL_DEFAULT to more than one
  // button.
  return {id, ControlKind::kPushButton, text, 0, x, y, w, 1, style};
}
// Takes only a place, because id, caption, width and style are the same in each dialog that has
// one. In the configuration dialog OK covers columns 19 to 26, Cancel 29 to 38 and Help 41 to 48,
// with two free cells between neighbours; a wider button means moving those to its right.
constexpr ControlTemplate HelpButton(int x, int y) {
  return Button(kHelpButtonId, "Help", x, y, 8, CTL_HELP);
}
// CTL_GROUP goes on the first button of a set and on none of the others, and the set follows in
// array order. A button put in front of "Normal" would have to take the flag over from it.
constexpr ControlTemplate Radio(int id, const char* text, int x, int y, int w,
                                uint32_t style = 0) {
  // Widths are the text plus four cells: "Immediate" has 9 letters and 13 cells. In the files
  // dialog it starts at column 24 and ends at 36, directly inside the priority box, whose last
  // column is 37, so a longer caption there needs a wider box.
  return {id, ControlKind::kRadioButton, text, 0, x, y, w, 1, style};
}
constexpr ControlTemplate Check(int id, const char* text, int x, int y, int w) {
  // The style is fixed at 0, so a check box cannot start hidden or disabled from its template. The
  // width must leave room beside the text: "Busy (.BSY)" has 11 characters and 15 cells.
  return {id, ControlKind::kCheckBox, text, 0, x, y, w, 1, 0};
}
// The height is given by the caller, and the rows below must be kept free for it. The networks
// list of the configuration dialog starts at row 14 with height 3, so it fills rows 14 to 16 and
// its buttons stand on row 17.
constexpr ControlTemplate List(int id, int x, int y, int w, int h, uint32_t style = 0) {
  // Two lists may share one rectangle when one of them is CTL_HIDDEN. The node list editor does
  // this with its net list and search list, both at 58, 0 and 20 by 19 cells, so a change of place
  // or size has to be made to both.
  return {id, ControlKind::kListBox, "", 0, x, y, w, h, style};
}
// The rectangle includes the border. The priority box starts at row 14 with height 4 and ends at
// row 17, which leaves rows 15 and 16 for its radio buttons.
constexpr ControlTemplate Group(int id, const char* text, int x, int y, int w, int h) {
  // Nothing ties the box to the controls inside it: their positions are counted from the dialog,
  // not from the box, so moving a box means moving its radio buttons by the same amount.
  return {id, ControlKind::kGroupBox, text, 0, x, y, w, h, 0};
}
constexpr ControlTemplate Frame(int id, int x, int y, int w, int h) {
  // In the node list editor three frames are stacked over rows 0 to 2, 3 to 12 and 13 to 18, so
  // making one taller shifts those below it and the controls inside them. A frame of size 0 from
  // NoFrame is still an element of its array, with its id.
  return {id, ControlKind::kFrame, "", 0, x, y, w, h, 0};
}
// A decoration that takes no cells.
constexpr ControlTemplate NoFrame(int id) { return Frame(id, 0, 0, 0, 0); }
constexpr ControlTemplate Icon(int id, int x, int y, int w, int h) {
  // CTL_NOTABSTOP keeps the Tab key from stopping on a picture. The icon of the about box is
  // centred by hand: 6 cells from column 15 leave 15 free on either side of a dialog 36 wide.
  return {id, ControlKind::kIcon, "", 0, x, y, w, h, CTL_NOTABSTOP};
}

// ---- 1100 About (no title bar) ---------------------------------------------------

const ControlTemplate kAbout[] = {
    Text("Vornak", 1, 1, 34, CTL_CENTER),
    Icon(IDC_ABOUT_ICON, 15, 2, 6, 2),
    Text("Version " VNK_VERSION ", " VNK_RELEASE_DATE, 1, 5, 34, CTL_CENTER),
    Button(DID_OK, "Ok", 14, 7, 8, CTL_DEFAULT),
};

// ---- 1200 DialogConfig -------------------------------------------------------------

const ControlTemplate kConfig[] = {
    Text("Network Address", 2, 1, 16),
    Entry(IDC_CFG_ADDRESS, 20, 19, 1, 21),
    Text("BBS Name", 2, 3, 16),
    Entry(IDC_CFG_BBS_NAME, 29, 19, 3, 30),
    Text("SysOp Name", 2, 5, 16),
    Entry(IDC_CFG_SYSOP_NAME, 29, 19, 5, 30),
    Text("Node List Dir", 2, 7, 16),
    Entry(IDC_CFG_NODELIST_DIR, 256, 19, 7, 49),
    Text("Outbound Dir", 2, 9, 16),
    Entry(IDC_CFG_OUTBOUND_DIR, 256, 19, 9, 49),
    Text("Stale Busy Flag", 2, 11, 16),
    Entry(IDC_CFG_STALE_MINUTES, 6, 19, 11, 8),
    Text("minutes old (0 = by age never)", 28, 11, 32),
    Check(IDC_CFG_NO_CONFIRM, "Suppress \"Are You Sure\"  Messages", 19, 12, 37),
    Label(IDC_CFG_NETWORKS_LABEL, "Networks", 2, 13, 16),
    List(IDC_CFG_NETWORKS, 2, 14, 66, 3),
    Button(IDC_CFG_NETWORK_ADD, "Add", 2, 17, 8),
    Button(IDC_CFG_NETWORK_CHANGE, "Change", 11, 17, 10),
    Button(IDC_CFG_NETWORK_REMOVE, "Remove", 22, 17, 10),
    Button(IDC_CFG_BINKD, "Read from binkd.cfg", 33, 17, 23),
    Button(DID_OK, "OK", 19, 19, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 29, 19, 10),
    HelpButton(41, 19),
};

// ---- 2450 DialogNetwork (its title by procedure: add or change) ----------------

const ControlTemplate kNetwork[] = {
    Text("Name", 2, 1, 14),
    Entry(IDC_NET_NAME, 32, 17, 1, 33),
    Text("Also Named", 2, 3, 14),
    Entry(IDC_NET_ALIASES, 200, 17, 3, 51),
    Text("Addresses", 2, 5, 14),
    Entry(IDC_NET_ADDRESSES, 256, 17, 5, 51),
    Text("Main Outbound", 2, 7, 14),
    Entry(IDC_NET_OUTBOUND, 256, 17, 7, 51),
    Text("Default Zone", 2, 9, 14),
    Entry(IDC_NET_ZONE, 6, 17, 9, 7),
    Text("Node List Dir", 2, 11, 14),
    Entry(IDC_NET_NODELIST, 256, 17, 11, 51),
    Button(DID_OK, "OK", 19, 13, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 29, 13, 10),
    HelpButton(41, 13),
};

// ---- 2460 DialogBinkdImport ------------------------------------------------------

const ControlTemplate kBinkdImport[] = {
    Text("binkd.cfg", 2, 1, 10),
    Entry(IDC_BINKD_FILE, 256, 13, 1, 48),
    Button(IDC_BINKD_READ, "Read", 63, 1, 10),
    List(IDC_BINKD_FOUND, 2, 3, 72, 12, CTL_HSCROLL),
    Button(DID_OK, "OK", 24, 16, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 34, 16, 10),
    HelpButton(46, 16),
};

// ---- 2470 DialogNetworkChoice -----------------------------------------------------

const ControlTemplate kNetworkChoice[] = {
    Label(IDC_CHOICE_TEXT, "", 2, 1, 52),
    List(IDC_CHOICE_LIST, 2, 3, 52, 6),
    Button(DID_OK, "OK", 12, 10, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 22, 10, 10),
    HelpButton(34, 10),
};

// ---- 1300 DialogNetAddr ----------------------------------------------------------

const ControlTemplate kNetAddr[] = {
    Text("Address ", 2, 1, 8),
    Entry(IDC_ADDR_FIELD, 20, 11, 1, 21),
    Button(DID_OK, "OK", 7, 3, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 17, 3, 10),
};

// ---- 1400 DialogZoneNumber -------------------------------------------------------

const ControlTemplate kZone[] = {
    Label(IDC_ZONE_LABEL, "Select Zone Outbound ", 2, 1, 21),
    Label(IDC_ZONE_LABEL2, "From the Following List", 2, 2, 23),
    List(IDC_ZONE_LIST, 2, 3, 56, 10),
    Button(DID_OK, "OK", 15, 14, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 25, 14, 10),
    HelpButton(37, 14),
};

// ---- 1500 DialogFiles (send mode; request and update modes by procedure) ----------
//
// Left: the nodes, the priority.  Right: the files, the password (request
// modes) or the file chooser (send mode), the prefix hints.  No default
// button: Enter in a field does not end the dialog.

const ControlTemplate kFiles[] = {
    Label(IDC_FILES_NODE_LABEL, "Node", 1, 1, 4),
    Entry(IDC_FILES_NODE, 20, 6, 1, 21),
    Button(IDC_FILES_ACCEPT_NODE, "Accept", 28, 1, 10),
    List(IDC_FILES_NODE_LIST, 1, 3, 37, 10, CTL_MULTISEL),

    // The password (request modes) comes after the file in the Tab order.
    Label(IDC_FILES_FILE_LABEL, "File", 40, 1, 4),
    Entry(IDC_FILES_FILE, 256, 45, 1, 21),
    Label(IDC_FILES_PASSWORD_LABEL, "Password", 40, 3, 8, CTL_HIDDEN),
    Entry(IDC_FILES_PASSWORD, 11, 49, 3, 12, CTL_HIDDEN),
    Button(IDC_FILES_ACCEPT_FILE, "Accept", 67, 1, 10),
    Button(IDC_FILES_BROWSE, "Files Dialog", 61, 3, 16),
    List(IDC_FILES_FILE_LIST, 40, 5, 37, 8, CTL_MULTISEL | CTL_HSCROLL),

    Group(IDC_FILES_PRIORITY, "Priority", 1, 14, 37, 4),
    Radio(IDC_FILES_NORMAL, "Normal", 3, 15, 10, CTL_GROUP),
    Radio(IDC_FILES_CRASH, "Crash", 14, 15, 9),
    Radio(IDC_FILES_DIRECT, "Direct", 24, 15, 10),
    Radio(IDC_FILES_HOLD, "Hold", 3, 16, 8),
    Radio(IDC_FILES_LEAVE, "Leave", 14, 16, 9),
    Radio(IDC_FILES_IMMEDIATE, "Immediate", 24, 16, 13),

    Label(IDC_FILES_PREFIX_LABEL, "Prefix Filename with:", 40, 14, 21),
    Label(IDC_FILES_HINT_TRUNC, "\"#\" To truncate after sending", 42, 15, 31),
    Label(IDC_FILES_HINT_KILL, "\"^\" To kill after sending", 42, 16, 31),
    Label(IDC_FILES_HINT_NEWER, "\">\" To request newer than local", 42, 15, 31, CTL_HIDDEN),
    Label(IDC_FILES_HINT_OLDER, "\"<\" To request older than local", 42, 16, 31, CTL_HIDDEN),

    Button(DID_OK, "OK", 22, 19, 8),
    Button(DID_CANCEL, "Cancel", 32, 19, 10),
    HelpButton(44, 19),
};

// ---- 1700 DialogPoll --------------------------------------------------------------

// The nodes to poll are typed one by one and accepted into the list, as
// the files dialog's nodes are.
const ControlTemplate kPoll[] = {
    Frame(IDC_POLL_FRAME1, 1, 0, 44, 3),
    Label(IDC_POLL_NODE_LABEL, "Node", 3, 1, 4),
    Entry(IDC_POLL_NODE, 20, 9, 1, 21),
    Button(IDC_POLL_ACCEPT, "Accept", 32, 1, 10),
    List(IDC_POLL_NODE_LIST, 1, 3, 44, 6, CTL_MULTISEL),
    Group(IDC_POLL_FLAVOR, "Flavor", 1, 9, 44, 4),
    Radio(IDC_POLL_NORMAL, "Normal", 3, 10, 10, CTL_GROUP),
    Radio(IDC_POLL_CRASH, "Crash", 15, 10, 9),
    Radio(IDC_POLL_DIRECT, "Direct", 26, 10, 10),
    Radio(IDC_POLL_HOLD, "Hold", 3, 11, 8),
    Radio(IDC_POLL_LEAVE, "Leave", 15, 11, 9),
    Radio(IDC_POLL_IMMEDIATE, "Immediate", 26, 11, 13),
    Button(DID_OK, "OK", 8, 14, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 18, 14, 10),
    HelpButton(30, 14),
    NoFrame(IDC_POLL_FRAME2),
};

// ---- 1800 DialogFileFiltering ---------------------------------------------------

const ControlTemplate kFileFilter[] = {
    Check(IDC_FILTER_BUSY, "Busy (.BSY)", 3, 1, 15),
    Check(IDC_FILTER_NO_CONNECT, "No Connect (.$$*)", 3, 2, 21),
    Check(IDC_FILTER_OTHER, "Other", 3, 3, 9),
    Check(IDC_FILTER_REQUESTED, "Files in .REQ", 26, 1, 17),
    Check(IDC_FILTER_ATTACHED, "Files in .?LO", 26, 2, 17),
    Check(IDC_FILTER_TRUNC, "Truncated ArcMail", 26, 3, 21),
    Button(DID_OK, "OK", 8, 5, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 18, 5, 10),
    HelpButton(30, 5),
};

// ---- 1810 DialogFlavor ----------------------------------------------------------

const ControlTemplate kFlavor[] = {
    Group(IDC_FLAVOR_GROUP, "", 1, 0, 38, 4),
    Radio(IDC_FLAVOR_NORMAL, "Normal", 3, 1, 10, CTL_GROUP),
    Radio(IDC_FLAVOR_CRASH, "Crash", 14, 1, 9),
    Radio(IDC_FLAVOR_DIRECT, "Direct", 24, 1, 10),
    Radio(IDC_FLAVOR_HOLD, "Hold", 3, 2, 8),
    Radio(IDC_FLAVOR_LEAVE, "Leave", 14, 2, 9),
    Radio(IDC_FLAVOR_IMMEDIATE, "Immediate", 24, 2, 13),
    Button(DID_OK, "OK", 5, 5, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 15, 5, 10),
    HelpButton(27, 5),
};

// ---- 1900 DialogFileHandling ----------------------------------------------------

const ControlTemplate kFileHandling[] = {
    Frame(IDC_HANDLING_FRAME1, 1, 0, 34, 5),
    Radio(IDC_HANDLING_NONE, "None", 3, 1, 8, CTL_GROUP),
    Radio(IDC_HANDLING_KILL, "Kill Sent", 3, 2, 13),
    Radio(IDC_HANDLING_TRUNC, "Trunc Sent", 3, 3, 14),
    Button(DID_OK, "OK", 2, 6, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 12, 6, 10),
    HelpButton(24, 6),
    NoFrame(IDC_HANDLING_FRAME2),
    NoFrame(IDC_HANDLING_FRAME3),
};

// ---- 2000 DialogNodeList ----------------------------------------------------------
//
//  x: 0                                                        58             77
//  y 0  +-- address panel 2025 ------------------------------+ +- 2047/2048 -+
//    1  | Zone : [ 6 ] Net : [ 6 ] Node : [ 6 ] Hub : [ 6 ]     | |             |
//    3  +-- record panel 2028 -------------------------------+ |             |
//    4  | SysOp Name :  [..25..]                             | |             |
//    5  | System  Name: [..33..]                             | |             |
//    6  | Location :    [..29..]                             | |             |
//    7  | Telephone :   [..39..]                             | |             |
//    8  | Password :    [  8  ]     Modem Type : [3 ]        | |             |
//    9  | Modem Baud :  [ 6 ]       User Cost :  [ 6 ]       | |             |
//   10  | Call Cost :   [ 6 ]                                | |             |
//   11  | [ ] Zone  [ ] Region  [ ] Host  [ ] Hub  [ ] CM     | |             |
//   13  +-- button panel 2031 -------------------------------+ |             |
//   14  | List  Search  Swap  Help  Quit                     | |             |
//   16  | Add  Del  Upd  Cancel                      (icon)  | |             |
//   18  +----------------------------------------------------+ +-------------+

const ControlTemplate kNodeList[] = {
    Frame(IDC_NL_PANEL_ADDRESS1, 0, 0, 58, 3),
    NoFrame(IDC_NL_PANEL_ADDRESS2),
    NoFrame(IDC_NL_PANEL_ADDRESS3),
    Frame(IDC_NL_PANEL_RECORD1, 0, 3, 58, 10),
    NoFrame(IDC_NL_PANEL_RECORD2),
    NoFrame(IDC_NL_PANEL_RECORD3),
    Frame(IDC_NL_PANEL_BUTTONS1, 0, 13, 58, 6),
    NoFrame(IDC_NL_PANEL_BUTTONS2),
    NoFrame(IDC_NL_PANEL_BUTTONS3),

    Label(IDC_NL_ZONE_LABEL, "Zone :", 2, 1, 6),
    Entry(IDC_NL_ZONE, 5, 9, 1, 7),
    Label(IDC_NL_NET_LABEL, "Net :", 16, 1, 5),
    Entry(IDC_NL_NET, 5, 22, 1, 7),
    Label(IDC_NL_NODE_LABEL, "Node :", 29, 1, 6, CTL_DISABLED),
    Entry(IDC_NL_NODE, 5, 36, 1, 7, CTL_DISABLED),
    Label(IDC_NL_HUB_LABEL, "Hub :", 43, 1, 5),
    Entry(IDC_NL_HUB, 5, 49, 1, 7),

    Label(IDC_NL_SYSOP_LABEL, "SysOp Name :", 2, 4, 13),
    Entry(IDC_NL_SYSOP_NAME, 25, 16, 4, 26),
    Label(IDC_NL_SYSTEM_LABEL, "System  Name:", 2, 5, 13),
    Entry(IDC_NL_SYSTEM_NAME, 33, 16, 5, 34),
    Label(IDC_NL_LOCATION_LABEL, "Location :", 2, 6, 13),
    Entry(IDC_NL_LOCATION, 29, 16, 6, 30),
    Label(IDC_NL_PHONE_LABEL, "Telephone :", 2, 7, 13),
    Entry(IDC_NL_PHONE, 39, 16, 7, 40),
    Label(IDC_NL_PASSWORD_LABEL, "Password :", 2, 8, 13),
    Entry(IDC_NL_PASSWORD, 8, 16, 8, 9),
    Label(IDC_NL_MODEM_TYPE_LABEL, "Modem Type :", 28, 8, 12),
    Entry(IDC_NL_MODEM_TYPE, 3, 41, 8, 4),
    Label(IDC_NL_BAUD_LABEL, "Modem Baud :", 2, 9, 13),
    Entry(IDC_NL_BAUD, 5, 16, 9, 7),
    Label(IDC_NL_USER_COST_LABEL, "User Cost :", 28, 9, 12),
    Entry(IDC_NL_USER_COST, 6, 41, 9, 7),
    Label(IDC_NL_CALL_COST_LABEL, "Call Cost :", 2, 10, 13),
    Entry(IDC_NL_CALL_COST, 6, 16, 10, 7),

    Check(IDC_NL_FLAG_ZONE, "Zone", 2, 11, 8),
    Check(IDC_NL_FLAG_REGION, "Region", 12, 11, 10),
    Check(IDC_NL_FLAG_HOST, "Host", 24, 11, 8),
    Check(IDC_NL_FLAG_HUB, "Hub", 34, 11, 7),
    Check(IDC_NL_FLAG_CM, "CM", 43, 11, 6),

    List(IDC_NL_NET_LIST, 58, 0, 20, 19),
    List(IDC_NL_SEARCH_LIST, 58, 0, 20, 19, CTL_HIDDEN),

    Button(IDC_NL_LIST, "List", 2, 14, 8, CTL_DEFAULT),
    Button(IDC_NL_SEARCH, "Search", 12, 14, 10),
    Button(IDC_NL_SWAP, "Swap", 24, 14, 8, CTL_DISABLED),
    HelpButton(34, 14),
    Button(IDC_NL_QUIT, "Quit", 44, 14, 8),
    Button(IDC_NL_ADD, "Add", 2, 16, 7),
    Button(IDC_NL_DEL, "Del", 11, 16, 7),
    Button(IDC_NL_UPD, "Upd", 20, 16, 7, CTL_DISABLED),
    Button(IDC_NL_CANCEL, "Cancel", 29, 16, 10, CTL_DISABLED),
};

// ---- 2200 DialogSearchNodeList -----------------------------------------------------

const ControlTemplate kNodeSearch[] = {
    Frame(IDC_NS_PANEL1, 1, 0, 64, 3),
    NoFrame(IDC_NS_PANEL2),
    NoFrame(IDC_NS_PANEL3),
    Entry(IDC_NS_ARGUMENT, 60, 3, 1, 60),
    Button(DID_OK, "OK", 17, 4, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 27, 4, 10),
    HelpButton(39, 4),
};

// ---- 2300 DialogCompileNodelist ------------------------------------------------------

const ControlTemplate kCompileNodelist[] = {
    Text("Nodelist", 2, 1, 14),
    Entry(IDC_CNL_NODELIST, 256, 17, 1, 51),
    Text("Nodediff", 2, 3, 14),
    Entry(IDC_CNL_NODEDIFF, 256, 17, 3, 51),
    Text("Pointlist", 2, 5, 14),
    Entry(IDC_CNL_POINTLIST, 256, 17, 5, 51),
    Text("Output Dir", 2, 7, 14),
    Entry(IDC_CNL_OUT_DIR, 256, 17, 7, 51),
    Check(IDC_CNL_IGNORE_CRC, "Ignore CRC", 17, 9, 16),
    Button(DID_OK, "OK", 17, 11, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 27, 11, 10),
    HelpButton(39, 11),
};

// ---- 2400 the list search ------------------------------------------------------------

const ControlTemplate kSearch[] = {
    Text("Find rows whose name, path or address holds", 2, 1, 44),
    Entry(IDC_SEARCH_TEXT, 60, 2, 3, 44),
    Button(DID_OK, "OK", 7, 5, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 17, 5, 10),
    HelpButton(29, 5),
};

// ---- 2900 marking rows by a wildcard ---------------------------------------------

const ControlTemplate kMark[] = {
    Text("Rows whose names match (* and ?)", 2, 1, 44),
    Entry(IDC_MARK_PATTERN, 60, 2, 3, 44),
    Check(IDC_MARK_LINES, "~Lines of matching lists too", 2, 5, 32),
    Button(DID_OK, "OK", 7, 7, 8, CTL_DEFAULT),
    Button(DID_CANCEL, "Cancel", 17, 7, 10),
    HelpButton(29, 7),
};

// ---- The templates ------------------------------------------------------------------

template <size_t N>
constexpr DialogTemplate MakeDialog(int id, const char* title, int width, int height,
                                const ControlTemplate (&controls)[N]) {
  // N is deduced from the array itself, so the stored count follows when a control is added or
  // removed; kAbout gives 4. Only the array's address is kept, not its controls, so the array must
  // live as long as the template, as the namespace-level tables above do.
  return {id, title, width, height, controls, N};
}

// Each row ties a dialog id to its size and controls, and a dialog missing here cannot be found.
// Nothing checks that the controls fit the size, so both must be changed together: the node list
// editor is 78 wide, and its lists reach exactly that far (58 + 20). Ids must be unique, because
// the lookup takes the first match.
const DialogTemplate kDialogs[] = {
    MakeDialog(DLG_ABOUT, "", 36, 9, kAbout),
    MakeDialog(DLG_CONFIG, "VNK Configuration", 70, 21, kConfig),
    MakeDialog(DLG_NETADDR, "VNK sez..., I need an Address", 35, 5, kNetAddr),
    MakeDialog(DLG_ZONE, "VNK Change Zone", 60, 16, kZone),
    MakeDialog(DLG_FILES, "VNK Send Files", 78, 21, kFiles),
    MakeDialog(DLG_POLL, "VNK Generate Poll", 46, 16, kPoll),
    MakeDialog(DLG_FILE_FILTER, "VNK File Filtering", 48, 7, kFileFilter),
    MakeDialog(DLG_FLAVOR, "VUZ sez... How does ya want it sent", 40, 7, kFlavor),
    MakeDialog(DLG_FILE_HANDLING, "File Handling", 36, 8, kFileHandling),
    MakeDialog(DLG_NODELIST, "Vornak Nodelist Editor", 78, 19, kNodeList),
    MakeDialog(DLG_NODE_SEARCH, "Enter Nodelist Search Argument", 66, 6, kNodeSearch),
    MakeDialog(DLG_COMPILE_NODELIST, "VNK Compile Nodelist", 70, 13, kCompileNodelist),
    MakeDialog(DLG_SEARCH, "VNK Search", 48, 7, kSearch),
    MakeDialog(DLG_MARK, "VNK Mark Rows", 48, 9, kMark),
    MakeDialog(DLG_NETWORK, "VNK Network", 70, 15, kNetwork),
    MakeDialog(DLG_BINKD_IMPORT, "VNK Read from binkd.cfg", 76, 18, kBinkdImport),
    MakeDialog(DLG_NETWORK_CHOICE, "VNK Which Network", 56, 12, kNetworkChoice),
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  // The three modes of the files dialog share one template. For the request and update ids the
  // result therefore carries the id DLG_FILES and the title for sending, so a caller that needs
  // the mode must remember the id it asked for.
  if (id == DLG_FILES_REQUEST || id == DLG_FILES_UPDATE) id = DLG_FILES;
  for (const DialogTemplate& dialog : kDialogs) {
    // The pointer refers to the table itself and stays valid for the whole run.
    if (dialog.id == id) return &dialog;
  }
  // An id without a template gives null, which the caller has to test before using the result.
  return nullptr;
}

// A view of the table in its own order, without a copy. The files dialog appears once, under
// DLG_FILES; its request and update ids are known only to FindDialogTemplate, so a search through
// this span does not find them.
std::span<const DialogTemplate> DialogTemplates() { return kDialogs; }

}  // namespace vnk
