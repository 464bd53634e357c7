// The dialog templates of the program, as constant data in character
// cells (platform/resource_types.h).  Every dialog fits an 80 by 24
// terminal with its title bar and border: client areas are at most 78
// columns by 21 rows.
//
// Templates hold the controls in tab order; the first control that can
// take the focus has it when the dialog opens.
//
// Dialog 1500 (DialogFiles) serves three modes, 1500 (send), 1600
// (request) and 1601 (update request), with one template that holds every
// control of all three.  The template starts as the send mode shows it:
// the password label and field (1594, 1511) and the update-request hints
// (1592, 1591) are hidden.  The update hints share their cells with the
// send hints (1589, 1590), and the password row shares its line with the
// "Files Dialog" button (1510); the dialog procedure sets the visibility
// of every mode-dependent control for its mode, and never shows two
// controls that share cells.  FindDialogTemplate(1600) and (1601) give the
// 1500 template.
//
// The nodelist editor (2000) keeps its two list boxes, 2047 and 2048, on
// the same place; exactly one of them is visible (2048 starts hidden).
#ifndef VNK_RESOURCES_DIALOG_TEMPLATES_H_
#define VNK_RESOURCES_DIALOG_TEMPLATES_H_

#include <span>

#include "platform/resource_types.h"

namespace vnk {

// The largest client area of a dialog: 80 by 24 less a border of one cell
// on each side and a title bar.
inline constexpr int kMaxDialogWidth = 78;
inline constexpr int kMaxDialogHeight = 21;

// The template of dialog `id` (DLG_*), or null.  DLG_FILES_REQUEST and
// DLG_FILES_UPDATE give the DLG_FILES template.  Static data.
const DialogTemplate* FindDialogTemplate(int id);

// Every template, each once, in order of its id.
std::span<const DialogTemplate> DialogTemplates();

}  // namespace vnk

#endif  // VNK_RESOURCES_DIALOG_TEMPLATES_H_
