// The main window's menu bar (resource 100), the outbound list's pop-up
// menu (resource 101) and the main window's accelerator table (resource
// 100), as constant data.
#ifndef VNK_RESOURCES_MENUS_H_
#define VNK_RESOURCES_MENUS_H_

#include "platform/resource_types.h"

namespace vnk {

// The menu with resource id `id` (ID_RESOURCE or ID_POPUP_MENU), or null.
// The data are static and never freed.
const MenuTemplate* FindMenu(int id);

// The accelerator table with resource id `id` (ID_RESOURCE), or null.
const AcceleratorTable* FindAccelerators(int id);

}  // namespace vnk

#endif  // VNK_RESOURCES_MENUS_H_
